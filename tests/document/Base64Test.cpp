/*
 * Checks DecodeBase64() through the three things it returns: the decoded bytes, the index where it
 * stopped, and whether a foreign character stopped it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/Base64.h"

namespace {

// Lets the expected bytes be written as readable text; no terminating zero is added.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(Base64Test, DecodesTheStandardAlphabet) {
    struct Case {
        std::string text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"", {}},
        {"Zg==", Bytes("f")},
        {"Zm8=", Bytes("fo")},
        {"Zm9v", Bytes("foo")},
        {"Zm9vYg==", Bytes("foob")},
        {"Zm9vYmE=", Bytes("fooba")},
        {"Zm9vYmFy", Bytes("foobar")},
        {"+/+/", {0xFB, 0xFF, 0xBF}},
        {"AAEC/f7/", {0x00, 0x01, 0x02, 0xFD, 0xFE, 0xFF}},
        {"09az", {0xD3, 0xD6, 0xB3}},
    };
    for (const Case& test : cases) {
        const DecodedBase64 decoded = DecodeBase64(test.text);
        EXPECT_EQ(decoded.bytes, test.bytes) << test.text;
        // Decoding stops at the first "=", or at the end if there is none: 2 for "Zg==", 4 for
        // "Zm9v".
        EXPECT_EQ(decoded.stop, test.text.find('=') == std::string::npos ? test.text.size()
                                                                         : test.text.find('='));
        // Padding ends the data but does not count as foreign.
        EXPECT_FALSE(decoded.foreignCharacter) << test.text;
    }
}

// Leftover characters yield the whole bytes they hold: two give 12 bits and thus one byte, three
// give 18 bits and thus two.
TEST(Base64Test, PaddingChangesNothing) {
    EXPECT_EQ(DecodeBase64("Zm9vYg==").bytes, DecodeBase64("Zm9vYg").bytes);
    EXPECT_EQ(DecodeBase64("Zm9vYmE=").bytes, DecodeBase64("Zm9vYmE").bytes);
    // A single character left over holds no whole byte.
    EXPECT_EQ(DecodeBase64("Zm9vY").bytes, Bytes("foo"));
}

// Blanks and line breaks are not skipped: "Zm 9v" stops at index 2 with just "f". What was decoded
// before the stop is kept.
TEST(Base64Test, StopsAtTheFirstEqualsOrForeignCharacter) {
    struct Case {
        std::string text;
        std::vector<uint8_t> bytes;
        size_t stop;
        bool foreign;
    };
    const Case cases[] = {
        {"Zm9v=Zm9v", Bytes("foo"), 4, false}, {"Zg=Zm9v", Bytes("f"), 2, false},
        {"Zm9v\nYmFy", Bytes("foo"), 4, true}, {"Zm 9v", Bytes("f"), 2, true},
        {"Zm9v-_", Bytes("foo"), 4, true},     {std::string("Zm9v\0Ym", 7), Bytes("foo"), 4, true},
        {"\xC3\xA9Zm9v", {}, 0, true},
    };
    for (const Case& test : cases) {
        const DecodedBase64 decoded = DecodeBase64(test.text);
        EXPECT_EQ(decoded.bytes, test.bytes) << test.text;
        EXPECT_EQ(decoded.stop, test.stop) << test.text;
        EXPECT_EQ(decoded.foreignCharacter, test.foreign) << test.text;
    }
}

}  // namespace
