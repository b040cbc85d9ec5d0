/*
 * Feeds small "nodes" arrays to EntryStream and checks what its element callback receives: the
 * element's remaining tree, the "slots" object set apart from it, and the scalars found under
 * "id", "node" and "name". Stream() runs the parse and copies each call's values into a Handed, so
 * the tests can look at them after the stream and its pool are gone. Trees are compared as text,
 * with Text() writing the actual side and Canonical() the expected one. The last test drives the
 * stream directly because it also compares the source text before and after.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <string>
#include <vector>

#include "document/EntryStream.h"

namespace {

using rapidjson::Value;

// What the stream handed over for one element, copied out of the call.
struct Handed {
    rapidjson::Document element;  // the element's tree
    bool hasKept = false;
    // Stays a null document while hasKept is false.
    rapidjson::Document kept;
    // Index i here and in scalars follows the order of the names given to the stream: 0 is "id", 1
    // "node", 2 "name". The flag is needed because an untouched Document is null as well, so a
    // missing scalar would look like a JSON null.
    std::array<bool, EntryStream::kScalarMembers> hasScalar{};
    std::array<rapidjson::Document, EntryStream::kScalarMembers> scalars;
};

std::vector<Handed> Stream(const std::string& nodes) {
    std::vector<Handed> handed;
    // Declared before the stream that uses it, so it is destroyed after it.
    rapidjson::MemoryPoolAllocator<> keptPool;
    EntryStream stream(
        64, "slots", {"id", "node", "name"}, keptPool, [] {},
        [&](const Value& element, const EntryStream::Apart& apart) {
            Handed& out = handed.emplace_back();
            out.element.CopyFrom(element, out.element.GetAllocator());
            out.hasKept = apart.kept != nullptr;
            if (out.hasKept) {
                out.kept.CopyFrom(*apart.kept, out.kept.GetAllocator());
            }
            for (size_t i = 0; i < apart.scalars.size(); ++i) {
                out.hasScalar[i] = apart.scalars[i] != nullptr;
                if (out.hasScalar[i]) {
                    out.scalars[i].CopyFrom(*apart.scalars[i], out.scalars[i].GetAllocator());
                }
            }
        });
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. After a parse error the caller still gets the elements handed over so far.
    EXPECT_FALSE(stream.Parse(R"({"nodes": [)" + nodes + "]}").IsError()) << nodes;
    return handed;
}

// A value as text, members in order: RapidJSON's equality looks members up by name, which
// cannot tell repeated names apart.
std::string Text(const Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Passes the expected text through the same writer as the actual value, so spacing and escape
// style cannot differ: {"value": 2} becomes {"value":2}.
std::string Canonical(const std::string& text) {
    rapidjson::Document tree;
    tree.Parse(text.c_str());
    EXPECT_FALSE(tree.HasParseError()) << text;
    return Text(tree);
}

// Each element against the tree it leaves and the scalars it hands over apart ("-" where none):
// the first member of a name is taken when a scalar of any kind, and any other member stays.
TEST(EntryStream, TheFirstScalarOfEachNameIsHandedOverApart) {
    // With "id" -1 then 2, -1 goes apart and 2 stays. With "id" an object then 2, nothing goes
    // apart and both stay, as the first one settles it. Names match whole and by case, and
    // elements that are not objects arrive unchanged.
    const struct {
        const char* element;
        const char* tree;
        std::array<const char*, EntryStream::kScalarMembers> scalars;  // id, node, name
    } cases[] = {
        {R"({"node": "Float", "id": 7, "name": "n", "value": 2})",
         R"({"value": 2})",
         {"7", R"("Float")", R"("n")"}},
        {R"({"id": -1, "id": 2, "name": null, "name": "n"})",
         R"({"id": 2, "name": "n"})",
         {"-1", "-", "null"}},
        {R"({"id": 4294967296, "node": true, "name": 0.5})", "{}", {"4294967296", "true", "0.5"}},
        {R"({"id": {"id": 1}, "id": 2, "node": ["A"], "name": "a\u0000b"})",
         R"({"id": {"id": 1}, "id": 2, "node": ["A"]})",
         {"-", "-", R"("a\u0000b")"}},
        {R"({"ID": 1, "nodes": "A", "nam": "n", "": 0, "identity": 2})",
         R"({"ID": 1, "nodes": "A", "nam": "n", "": 0, "identity": 2})",
         {"-", "-", "-"}},
        {R"([{"id": 1}, "node"])", R"([{"id": 1}, "node"])", {"-", "-", "-"}},
        {R"("id")", R"("id")", {"-", "-", "-"}},
    };
    for (const auto& c : cases) {
        const std::vector<Handed> handed = Stream(c.element);
        ASSERT_EQ(handed.size(), 1u) << c.element;
        EXPECT_EQ(Text(handed[0].element), Canonical(c.tree)) << c.element;
        for (size_t i = 0; i < c.scalars.size(); ++i) {
            const bool expected = std::string(c.scalars[i]) != "-";
            // Checked before the text, because a missing scalar would be written as "null" and
            // could pass for an expected null.
            ASSERT_EQ(handed[0].hasScalar[i], expected) << c.element << " scalar " << i;
            if (expected) {
                EXPECT_EQ(Text(handed[0].scalars[i]), Canonical(c.scalars[i]))
                    << c.element << " " << i;
            }
        }
    }
}

// "slots" follows the same first-only rule: the object goes apart and the later 5 stays in the
// tree. Members nested inside "extra" are left alone.
TEST(EntryStream, ScalarsAndTheKeptMemberGoApartTogether) {
    const std::vector<Handed> handed = Stream(
        R"({"slots": {"X": {"connect": 1}}, "name": "a", "slots": 5, "position": {"x": 1},
            "id": 3},
           {"id": 4, "extra": {"id": 5, "slots": 6}})");
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(Text(handed[0].element), Canonical(R"({"slots": 5, "position": {"x": 1}})"));
    ASSERT_TRUE(handed[0].hasKept);
    EXPECT_EQ(Text(handed[0].kept), Canonical(R"({"X": {"connect": 1}})"));
    EXPECT_EQ(Text(handed[0].scalars[0]), "3");
    EXPECT_EQ(Text(handed[0].scalars[2]), R"("a")");
    // What the next element hands over is its own: nothing is left from the one before.
    EXPECT_EQ(Text(handed[1].element), Canonical(R"({"extra": {"id": 5, "slots": 6}})"));
    EXPECT_FALSE(handed[1].hasKept);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(handed[1].hasScalar, (std::array<bool, 3>{true, false, false}));
}

// Strings are decoded beside the text, never over it, whatever their escapes and length.
TEST(EntryStream, DecodesStringsWithoutTouchingTheText) {
    const std::string longName(100000, 'n');
    const std::string nodes =
        R"({"name": "tab\t quote\" slash\\ \u00e9 \ud83d\ude00 end", "k\"ey": "v"},
        {"name": ")" +
        longName + R"(\n"})";
    const std::string text = R"({"nodes": [)" + nodes + "]}";
    const std::string before = text;
    std::vector<std::string> names;
    std::vector<std::string> keys;
    rapidjson::MemoryPoolAllocator<> keptPool;
    EntryStream stream(
        64, "slots", {"id", "node", "name"}, keptPool, [] {},
        [&](const Value& element, const EntryStream::Apart& apart) {
            // Both elements have a "name", so the pointer is not checked here.
            names.emplace_back(apart.scalars[2]->GetString(), apart.scalars[2]->GetStringLength());
            for (const auto& member : element.GetObject()) {
                keys.emplace_back(member.name.GetString());
            }
        });
    ASSERT_FALSE(stream.Parse(text).IsError());
    EXPECT_EQ(text, before);
    const std::vector<std::string> expectedNames = {
        "tab\t quote\" slash\\ \xc3\xa9 \xf0\x9f\x98\x80 end", longName + "\n"};
    EXPECT_EQ(names, expectedNames);
    // "name" was taken out of both trees, which leaves just the escaped key of the first element.
    EXPECT_EQ(keys, std::vector<std::string>{"k\"ey"});
}

}  // namespace
