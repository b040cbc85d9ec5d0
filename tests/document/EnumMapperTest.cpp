/*
 * Checks the lookups between enum values and their names in both directions, on the spline
 * component table and on a small local one. A value without a row gives nullptr and logs an error,
 * while a name without a row gives -1.
 */
#include "document/EnumMapper.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "document/SplinePayloadReader.h"

namespace {

TEST(EnumMapper, SplineComponentNamesInBothDirections) {
    const char* names[] = {"base", "noise", "beat_spike_frequency", "beat_spike_intensity",
                           "beat_quantizer"};
    LogCapture log;
    for (int value = 0; value < 5; ++value) {
        EXPECT_STREQ(EnumMapper<char>::GetStringFromEnum(splineComponentTypes, value),
                     names[value]);
        EXPECT_EQ(EnumMapper<char>::GetEnumFromString(splineComponentTypes, names[value]), value);
    }
    // Read before the failing lookups below, so it covers the successful ones alone.
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(EnumMapper<char>::GetEnumFromString(splineComponentTypes, "Base"), -1);
    EXPECT_EQ(EnumMapper<char>::GetEnumFromString(splineComponentTypes, ""), -1);
}

TEST(EnumMapper, UnknownValueIsReported) {
    LogCapture log;
    EXPECT_EQ(EnumMapper<char>::GetStringFromEnum(splineComponentTypes, 7), nullptr);
    EXPECT_EQ(EnumMapper<char>::GetStringFromEnum(splineComponentTypes, -1), nullptr);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    // The whole line is compared, including the bracketed prefix and its number, so a change to
    // either fails here.
    EXPECT_EQ(log.Lines()[0].utf8,
              "[EnumMapper<char>::GetStringFromEnum():132]: GetStringFromEnum: Unknown enum: 7.");
}

TEST(EnumMapper, FirstRowWins) {
    // Value 1 has the rows "a" and "b", and name "a" has the values 1 and 2, so each direction
    // meets a duplicate.
    const EnumMapper<char> table[] = {{"a", 1}, {"b", 1}, {"a", 2}, {nullptr, -1}};
    EXPECT_STREQ(EnumMapper<char>::GetStringFromEnum(table, 1), "a");
    EXPECT_EQ(EnumMapper<char>::GetEnumFromString(table, "a"), 1);
}

}  // namespace
