/*
 * Checks that JSONReader::FindAll looks up a list of names in one JSON object and returns one
 * pointer per name, in the order of the names. Parse turns each text into a rapidjson tree, and
 * the tests compare the pointers with what the text holds. The tree must outlive the pointers, so
 * every test keeps it in a local variable.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <array>
#include <string>
#include <string_view>

#include "document/JSONReader.h"

namespace {

using namespace std::literals;

// A parse error is recorded together with the text but does not stop the test; the tree is
// returned all the same.
rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document tree;
    tree.Parse(text.c_str(), text.size());
    EXPECT_FALSE(tree.HasParseError()) << text;
    return tree;
}

// Names of every length the comparison treats apart (none, 1 to 8 bytes, longer), each beside
// members that differ from it only in the last byte, or only in length.
TEST(JSONReader, FindAllTakesTheFirstMemberOfEachNameExactly) {
    const std::array<std::string_view, 11> keys{"",
                                                "a",
                                                "id",
                                                "abc",
                                                "node",
                                                "slots",
                                                "valueX",
                                                "default",
                                                "position",
                                                "positionX",
                                                "Original connection"};
    // The near misses come first with 0 and the repeats last with 99, so a wrong number tells
    // which rule broke: 0 means an inexact match, 99 that a later duplicate won.
    const rapidjson::Document tree = Parse(R"({
        "b": 0, "ie": 0, "abd": 0, "nodf": 0, "slotz": 0, "valueY": 0, "defaulu": 0,
        "positioo": 0, "positionY": 0, "Original connectioM": 0, "positio": 0, "nod": 0,
        "a": 1, "": 2, "id": 3, "abc": 4, "node": 5, "slots": 6, "valueX": 7, "default": 8,
        "position": 9, "positionX": 10, "Original connection": 11,
        "node": 99, "a": 99, "Original connection": 99
    })");
    const auto found = JSONReader::FindAll(tree, keys);
    // Results follow the keys, not the text: the empty name is the first key but holds 2, and "a"
    // holds 1.
    const std::array<int, 11> expected{2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_NE(found[i], nullptr) << '"' << keys[i] << '"';
        EXPECT_EQ(found[i]->GetInt(), expected[i]) << '"' << keys[i] << '"';
    }
}

TEST(JSONReader, FindAllMissesWhatIsAbsentAndWhatIsNoObject) {
    // The sv suffix keeps all three bytes of the last key. Cut at the zero byte it would be "z",
    // which the object does have.
    const std::array<std::string_view, 3> keys{"x", "y", "z\0w"sv};
    const rapidjson::Document tree = Parse("{\"x\": 1, \"z\\u0000v\": 2, \"z\": 3, \"Y\": 4}");
    const auto found = JSONReader::FindAll(tree, keys);
    ASSERT_NE(found[0], nullptr);
    EXPECT_EQ(found[0]->GetInt(), 1);
    EXPECT_EQ(found[1], nullptr);  // names are compared case and all
    EXPECT_EQ(found[2], nullptr);  // a zero byte is part of the name
    for (const char* notObject : {"[1, 2]", "\"x\"", "7", "null"}) {
        const rapidjson::Document other = Parse(notObject);
        const auto none = JSONReader::FindAll(other, keys);
        EXPECT_EQ(none, (std::array<const rapidjson::Value*, 3>{})) << notObject;
    }
}

}  // namespace
