/*
 * Checks the log sink that writes lines to stderr: the conversion of UTF-16 units to UTF-8, the
 * minimum level, and the folding of repeated lines into a count. Most tests capture stderr,
 * register the sink, log, unregister and then read the capture. That order matters, because a
 * count still pending is written only when the sink goes. The sink and its minimum level are
 * shared by the whole process, so each test has to leave them as it found them.
 */
#include "platform/StderrLogSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

TEST(StderrLogSink, EncodesUnitsAsUtf8AndRestoresWidenedBytes) {
    struct Case {
        std::u16string units;
        std::string bytes;
    };
    // Widened bytes must come back as they were. Encoding them a second time would turn the byte
    // C3 into C3 83. The surrogate pair D83D DE00 must be joined into one code point first, which
    // gives four bytes and not three for each half.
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
    // If this registered a second sink, the line below would be written twice.
    StderrLogSink::Register();  // registered once only
    Log(LogLevel::Error, u"[Slot::Disconnect():127]: ", "Node was not found.");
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
        // The level is set before anything is logged, and the same three lines are sent in each
        // case, so only the minimum decides what is written.
        StderrLogSink::SetMinimumLevel(test.minimum);
        testing::internal::CaptureStderr();
        StderrLogSink::Register();
        Log(LogLevel::Info, u"[A():1]: ", "info");
        Log(LogLevel::Warning, u"[A():2]: ", "warning");
        Log(LogLevel::Error, u"[A():3]: ", "error");
        StderrLogSink::Unregister();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.written);
    }
    // Sets the level back for the tests that follow: the folding test needs Info lines hidden and
    // warnings shown. The checks above do not return on failure, so this line is still reached.
    StderrLogSink::SetMinimumLevel(LogLevel::Warning);
}

// A line met on every frame floods nothing: it is written once, then counted.
TEST(StderrLogSink, FoldsALineRepeatedRightAfterItselfIntoACount) {
    const char* const node = "[Slot::Disconnect():127]: Node was not found.\n";
    const char* const shader = "[A():2]: Incomplete shader graph.\n";
    struct Case {
        const char* what;
        std::function<void()> log;
        std::string written;
    };
    // Logged as an error and the next one as a warning, so both pass the minimum level and the two
    // differ in text as well.
    const auto notFound = [] {
        Log(LogLevel::Error, u"[Slot::Disconnect():127]: ", "Node was not found.");
    };
    const auto incomplete = [] {
        Log(LogLevel::Warning, u"[A():2]: ", "Incomplete shader graph.");
    };
    const auto repeat = [](int times, const std::function<void()>& log) {
        for (int time = 0; time < times; ++time) {
            log();
        }
    };
    // The first line of a run is written and the rest are counted, so 601 calls give one line and
    // a count of 600. Only the line written just before is compared, so two lines taking turns
    // never fold. The level is part of the comparison, though it does not appear in the output.
    const Case cases[] = {
        {"one line 601 times, counted when the sink goes", [&] { repeat(601, notFound); },
         std::string(node) + "\xE2\x80\xA6 repeated 600 times\n"},
        {"the count comes before the next line",
         [&] {
             repeat(3, notFound);
             incomplete();
             notFound();
         },
         std::string(node) + "\xE2\x80\xA6 repeated 2 times\n" + shader + node},
        {"lines taking turns are all written",
         [&] {
             repeat(2, [&] {
                 notFound();
                 incomplete();
             });
         },
         std::string(node) + shader + node + shader},
        {"the same text at another level is another line",
         [&] {
             notFound();
             Log(LogLevel::Warning, u"[Slot::Disconnect():127]: ", "Node was not found.");
         },
         std::string(node) + node},
        {"a line not shown neither breaks nor joins a run",
         [&] {
             notFound();
             // Below the minimum level, so it is dropped before the run is looked at, and the next
             // line still counts as a repeat.
             Log(LogLevel::Info, u"[A():1]: ", "info");
             notFound();
         },
         std::string(node) + "\xE2\x80\xA6 repeated 1 time\n"},
    };
    for (const Case& test : cases) {
        testing::internal::CaptureStderr();
        StderrLogSink::Register();
        test.log();
        // Writes the pending count and ends the run. The next case may begin with the same line
        // and still gets it written in full.
        StderrLogSink::Unregister();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.written) << test.what;
    }
}

// A count still pending when the program ends is written on its way out.
TEST(StderrLogSink, WritesAPendingCountWhenTheProcessEnds) {
    // The block runs in a child process, whose exit code and stderr are then checked. It never
    // unregisters the sink, so the count can come only from the cleanup that std::exit runs. Five
    // lines give one written and four counted. The expected text is a regular expression, hence
    // the escaped brackets.
    EXPECT_EXIT(
        {
            StderrLogSink::Register();
            for (int frame = 0; frame < 5; ++frame) {
                Log(LogLevel::Error, u"[A():3]: ", "error");
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\\[A\\(\\):3\\]: error\n\xE2\x80\xA6 repeated 4 times\n");
}

}  // namespace
