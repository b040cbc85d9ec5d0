/*
 * Checks the log sink that turns UTF-16 lines into UTF-8 and writes them to standard error. Encode
 * is tested alone, then whole lines are logged while standard error is captured. Registration and
 * the minimum level are shared by the whole process, so each test unregisters the sink and the
 * last one restores the level.
 */
#include "platform/StderrLogSink.h"

#include <gtest/gtest.h>

namespace {

// The same text can arrive as widened UTF-8 bytes or as real wide characters, and both must give
// the same bytes. U+00E9 as one unit becomes C3 A9, while bytes that were already C3 A9 must not
// be encoded a second time.
TEST(StderrLogSink, EncodesUnitsAsUtf8AndRestoresWidenedBytes) {
    struct Case {
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {u"plain ASCII", "plain ASCII"},
        {WidenBytes("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xC3\xA9 \xE2\x82\xAC"},  // bytes Log widened
        {u"caf\u00E9", "caf\xC3\xA9"},                                         // a wide character
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair
        {u"", ""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(StderrLogSink::Encode(test.units.c_str()), test.bytes);
    }
}

TEST(StderrLogSink, WritesEachLineFollowedByALineBreak) {
    testing::internal::CaptureStderr();
    StderrLogSink::Register();
    // A second registration that counted would write the line twice and break the exact
    // comparison.
    StderrLogSink::Register();  // registered once only
    Log(LogLevel::Error, u"[Slot::Disconnect():127]: ", "Node was not found.");
    // Takes the sink out before the output is checked, so later tests do not write through it.
    StderrLogSink::Unregister();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Slot::Disconnect():127]: Node was not found.\n");
}

TEST(StderrLogSink, WritesOnlyLinesAtOrAboveTheMinimumLevel) {
    struct Case {
        LogLevel minimum;
        std::string written;
    };
    const Case cases[] = {
        {LogLevel::Info, "[A():1]: info\n[A():2]: warning\n[A():3]: error\n"},
        {LogLevel::Warning, "[A():2]: warning\n[A():3]: error\n"},
        {LogLevel::Error, "[A():3]: error\n"},
    };
    for (const Case& test : cases) {
        // Set before registering, which shows that the level does not depend on the sink being
        // active. The limit is inclusive: with Warning as the minimum, warnings are still written.
        StderrLogSink::SetMinimumLevel(test.minimum);
        testing::internal::CaptureStderr();
        StderrLogSink::Register();
        Log(LogLevel::Info, u"[A():1]: ", "info");
        Log(LogLevel::Warning, u"[A():2]: ", "warning");
        Log(LogLevel::Error, u"[A():3]: ", "error");
        StderrLogSink::Unregister();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.written);
    }
    // Info lets all three levels through, so other tests see no lines dropped.
    StderrLogSink::SetMinimumLevel(LogLevel::Info);
}

}  // namespace
