/*
 * Checks that a deferral holds log lines back while it lives, and what becomes of them when it is
 * released, discarded, destroyed or nested in another. A LogCapture made before the deferral
 * records what gets through, and Texts reduces that to the messages in order of arrival.
 */
#include "core/LogDeferral.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"

namespace {

std::vector<std::string> Texts(const LogCapture& log) {
    std::vector<std::string> texts;
    for (const LogCapture::Line& line : log.Lines()) {
        texts.push_back(line.utf8);
    }
    return texts;
}

TEST(LogDeferral, HoldsLinesUntilReleasedAndDropsThemWhenDiscarded) {
    LogCapture log;
    {
        LogDeferral kept;
        Log(LogLevel::Error, u"", "first");
        Log(LogLevel::Info, u"", "second");
        EXPECT_TRUE(log.Lines().empty());
        kept.Release();
        Log(LogLevel::Info, u"", "after");
    }
    {
        LogDeferral dropped;
        Log(LogLevel::Error, u"", "dropped");
        dropped.Discard();
        // Discard also ends the holding: the deferral is still in scope here, yet this line goes
        // straight through.
        Log(LogLevel::Info, u"", "straight");
    }
    {
        LogDeferral left;  // released when it goes
        Log(LogLevel::Warning, u"", "at the end");
    }
    EXPECT_EQ(Texts(log),
              (std::vector<std::string>{"first", "second", "after", "straight", "at the end"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST(LogDeferral, AnInnerDeferralReleasesIntoTheOuter) {
    LogCapture log;
    LogDeferral outer;
    Log(LogLevel::Info, u"", "outer");
    {
        LogDeferral inner;
        Log(LogLevel::Info, u"", "inner");
    }
    {
        // The lines of a discarded inner deferral never join the outer's, so "outer" and "inner"
        // alone come out below.
        LogDeferral inner;
        Log(LogLevel::Info, u"", "discarded");
        inner.Discard();
    }
    EXPECT_TRUE(log.Lines().empty());
    outer.Release();
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"outer", "inner"}));
}

}  // namespace
