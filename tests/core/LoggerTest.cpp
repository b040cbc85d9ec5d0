/*
 * Follows a line from Log or LogWide through formatting and cutting to the sinks, and checks
 * CallbackSet, which holds pairs of a context and a function. A LogCapture shows the lines logged
 * while it lives. The CallbackSet tests on order share the record `calls`, which they clear before
 * each call of a set so that one call's entries are compared alone.
 */
#include "core/Logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"

namespace {

TEST(Logger, DeliversLevelAndPrefixFollowedByMessage) {
    LogCapture capture;
    Log(LogLevel::Error, u"[Slot::Disconnect():127]: ", "Node was not found.");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(capture.Lines()[0].text, u"[Slot::Disconnect():127]: Node was not found.");
}

TEST(Logger, WidensHighBitBytesAsSignedNumbers) {
    LogCapture capture;
    Log(LogLevel::Info, u"[T():1]: ", "name %s", "caf\xC3\xA9");
    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::u16string& text = capture.Lines()[0].text;
    // Each byte becomes one 16-bit unit without UTF-8 decoding. As a signed char 0xC3 is -61,
    // which widens to 0xFFC3; 0xA9 is -87 and widens to 0xFFA9.
    EXPECT_EQ(text.substr(text.size() - 5), std::u16string(u"caf\xFFC3\xFFA9"));
}

TEST(Logger, CutsOverlongLinesToTheBufferPrefixIncluded) {
    LogCapture capture;
    const std::string message(40000, 'x');
    Log(LogLevel::Warning, u"[T():2]: ", "%s", message.c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::u16string& text = capture.Lines()[0].text;
    // The prefix counts towards the limit: its 9 characters leave room for 29990 of the 40000 x.
    EXPECT_EQ(text.size(), 29999u);
    EXPECT_EQ(text.substr(0, 9), u"[T():2]: ");
    EXPECT_EQ(text.find_first_not_of(u'x', 9), std::u16string::npos);
}

TEST(Logger, CutsOverlongWideLines) {
    LogCapture capture;
    const std::u16string path(40000, u'p');
    LogWide(LogLevel::Error, u"[T():3]: ", u"Cannot open file for read: %s", path.c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    // The wide path has the same limit, again with the prefix included.
    EXPECT_EQ(capture.Lines()[0].text.size(), 29999u);
}

TEST(Logger, WideFormatTakesWideStringsAndNumbers) {
    struct Case {
        const char16_t* format;
        std::u16string expected;
    };
    LogCapture capture;
    LogWide(LogLevel::Info, u"[System::ReadFile():27]: ", u"Reading file done: %s",
            u"engine/main/uber.shader");
    LogWide(LogLevel::Info, u"[T():4]: ", u"%d of %u, %s%%", -3, 7u, u"caf\u00E9");
    // "%5.2f" pads 1.50 to five characters, so the expected text has two spaces after the colon:
    // one from the prefix, one from the padding.
    LogWide(LogLevel::Info, u"[T():5]: ", u"%5.2f|%x|%c", 1.5, 255, u'z');
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0].text,
              u"[System::ReadFile():27]: Reading file done: engine/main/uber.shader");
    EXPECT_EQ(capture.Lines()[1].text, u"[T():4]: -3 of 7, caf\u00E9%");
    EXPECT_EQ(capture.Lines()[2].text, u"[T():5]:  1.50|ff|z");
}

TEST(Logger, LoggingWithoutSinksDeliversToNobody) {
    Log(LogLevel::Info, u"[T():6]: ", "nobody listens");  // must not fail
    LogCapture capture;
    Log(LogLevel::Info, u"[T():7]: ", "heard");
    // The earlier line is not kept for sinks that come later; the capture sees "heard" alone.
    EXPECT_EQ(capture.Lines().size(), 1u);
}

// The two functions add different amounts, so a sum tells which of them ran and how often.
void CountCalls(void* context, int value) {
    *static_cast<int*>(context) += value;
}
void CountTwice(void* context, int value) {
    *static_cast<int*>(context) += 2 * value;
}

TEST(CallbackSet, HoldsEachPairOnceAndCallsInOrder) {
    CallbackSet<int> set;
    int first = 0;
    int second = 0;
    set.Add(&first, CountCalls);
    set.Add(&first, CountCalls);
    set.Add(&first, CountTwice);
    set.Add(&second, CountCalls);
    // A pair counts as the same only if both context and function match: the repeated first pair
    // is dropped, while the same context with CountTwice is a pair of its own.
    EXPECT_EQ(set.Size(), 3u);
    set(5);
    // 5 from CountCalls and 2 × 5 from CountTwice. With CountTwice removed, the call with 1 adds
    // only 1, giving 16.
    EXPECT_EQ(first, 15);
    EXPECT_EQ(second, 5);
    set.Remove(&first, CountTwice);
    set(1);
    EXPECT_EQ(first, 16);
    EXPECT_EQ(second, 6);
}

// Appends the number of its context to a shared record of calls.
std::vector<int> calls;
// The address of an element serves as the context and its value as the label that Record writes
// down.
int numbers[8] = {0, 1, 2, 3, 4, 5, 6, 7};
void Record(void* context, int) {
    calls.push_back(*static_cast<int*>(context));
}

TEST(CallbackSet, KeepsTheOrderOfAddingThroughRemovalsAndReAdding) {
    CallbackSet<int> set;
    for (int& number : numbers) {
        set.Add(&number, Record);
    }
    for (const int removed : {1, 2, 3, 4, 5}) {  // the gaps come to outnumber the pairs
        set.Remove(&numbers[removed], Record);
    }
    set.Remove(&numbers[1], Record);  // gone already: nothing happens
    set.Add(&numbers[2], Record);     // back, now last
    set.Add(&numbers[0], Record);     // still there: stays first
    calls.clear();
    set(0);
    // The removals leave 0, 6, 7. Adding 2 again puts it at the end, and adding 0, which was never
    // removed, does not move it.
    EXPECT_EQ(calls, (std::vector<int>{0, 6, 7, 2}));
    EXPECT_EQ(set.Size(), 4u);
}

TEST(CallbackSet, ACallCallsTheSetAsItWasWhenTheCallBegan) {
    // Static because a lambda without captures, as a plain function needs, cannot reach local
    // variables. The assignment below empties the set again should the test run more than once in
    // a process.
    static CallbackSet<int> set;
    set = CallbackSet<int>();
    static const CallbackSet<int>::Function removeOthers = [](void*, int) {
        set.Remove(&numbers[1], Record);
        set.Add(&numbers[3], Record);
    };
    // Must be added first, so that it changes the set before the turn of numbers[1] comes.
    set.Add(nullptr, removeOthers);
    set.Add(&numbers[1], Record);
    calls.clear();
    set(0);
    EXPECT_EQ(calls, std::vector<int>{1});  // removed during the call, called all the same
    calls.clear();
    set(0);
    // The second call starts from the changed set. removeOthers runs again, but its pair to remove
    // is gone and its pair to add is already held, so 3 appears once.
    EXPECT_EQ(calls, std::vector<int>{3});
}

TEST(Logger, SinkRegisteredTwiceIsCalledOncePerLine) {
    std::vector<std::u16string> lines;
    const LogSinkSet::Function sink = [](void* context, LogRecord record) {
        static_cast<std::vector<std::u16string>*>(context)->push_back(record.text);
    };
    logSinks.Add(&lines, sink);
    logSinks.Add(&lines, sink);
    Log(LogLevel::Info, u"[T():8]: ", "once");
    // One Remove undoes both Adds, since the pair was held once. It must happen before `lines`
    // goes out of scope, because the sink writes through that pointer.
    logSinks.Remove(&lines, sink);
    Log(LogLevel::Info, u"[T():9]: ", "after removal");
    EXPECT_EQ(lines, std::vector<std::u16string>{u"[T():8]: once"});
}

}  // namespace
