#include "platform/StderrLogSink.h"

#include <gtest/gtest.h>

namespace {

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
    StderrLogSink::Register();  // registered once only
    Log(LogLevel::Error, u"[Slot::Disconnect():127]: ", "Node was not found.");
    StderrLogSink::Unregister();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Slot::Disconnect():127]: Node was not found.\n");
}

}  // namespace
