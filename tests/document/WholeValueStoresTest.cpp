#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/WholeValueStores.h"

namespace {

using rapidjson::Value;

std::array<unsigned char, 16> Bytes(const Value& value) {
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), static_cast<const void*>(&value), bytes.size());
    return bytes;
}

// A value that points elsewhere: its own 16 bytes differ from the library's by the pointer only.
// RapidJSON keeps a string of up to 13 chars inside the value.
bool PointsElsewhere(const Value& value) {
    return value.IsObject() || value.IsArray() ||
           (value.IsString() && value.GetStringLength() > 13);
}

// Walks both trees side by side: every value the stores made has the library's bytes, but for
// the pointer of one that points elsewhere, where what it points at is compared in turn.
void ExpectSameBytes(const Value& ours, const Value& library, const std::string& text) {
    std::vector<std::pair<const Value*, const Value*>> pending{{&ours, &library}};
    while (!pending.empty()) {
        const auto [made, expected] = pending.back();
        pending.pop_back();
        auto madeBytes = Bytes(*made);
        auto expectedBytes = Bytes(*expected);
        if (PointsElsewhere(*expected)) {
            std::fill(madeBytes.begin() + 8, madeBytes.begin() + 14, 0);
            std::fill(expectedBytes.begin() + 8, expectedBytes.begin() + 14, 0);
        }
        ASSERT_EQ(madeBytes, expectedBytes) << text;
        if (expected->IsString()) {
            ASSERT_EQ(std::string(made->GetString(), made->GetStringLength()),
                      std::string(expected->GetString(), expected->GetStringLength()))
                << text;
            EXPECT_EQ(made->GetString()[made->GetStringLength()], '\0') << text;
        } else if (expected->IsObject()) {
            for (rapidjson::SizeType i = 0; i < expected->MemberCount(); ++i) {
                const auto madeMember = made->MemberBegin() + i;
                const auto expectedMember = expected->MemberBegin() + i;
                pending.emplace_back(&madeMember->name, &expectedMember->name);
                pending.emplace_back(&madeMember->value, &expectedMember->value);
            }
        } else if (expected->IsArray()) {
            for (rapidjson::SizeType i = 0; i < expected->Size(); ++i) {
                pending.emplace_back(&(*made)[i], &(*expected)[i]);
            }
        }
    }
}

TEST(WholeValueStores, MakeTheBytesOfTheLibrarysOwnValues) {
    const char* const texts[] = {
        // Strings about the length that still sits inside a value (13), keys likewise.
        R"(["", "a", "1234567", "12345678", "123456789012", "1234567890123",
            "12345678901234", "a string long enough to be copied to the pool",
            "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "nul\u0000inside", "\ud83d\ude00"])",
        R"({"": 1, "x": 2, "connect": 3, "1234567890123": 4, "12345678901234": 5})",
        // Every kind of number at the edges where the library's flags change.
        R"([0, 1, -1, 2147483647, -2147483648, 2147483648, -2147483649, 4294967295,
            4294967296, 9223372036854775807, -9223372036854775808, 18446744073709551615,
            0.5, -0.0, 1e300, -2.5e-300])",
        R"([true, false, null])",
        // Nesting, and objects and arrays with nothing in them.
        R"({"a": {"b": [1, {"c": []}, {}], "d": {"e": "ffffffffffffffff"}}, "g": [[], [[]]]})",
        R"({})",
        R"([])",
        R"("a lone string, copied to the pool")",
        R"(42)",
    };
    for (const char* text : texts) {
        PooledBuilder ours;  // its handler members are the stores
        ours.Parse(text);
        rapidjson::Document library;
        library.Parse(text);
        ASSERT_FALSE(ours.HasParseError()) << text;
        ASSERT_FALSE(library.HasParseError()) << text;
        ExpectSameBytes(ours, library, text);
    }
}

// A pooled value that already held something is overwritten whole, whatever it was.
TEST(WholeValueStores, OverwriteWhatAValueHeld) {
    rapidjson::MemoryPoolAllocator<> pool;
    Value value(rapidjson::kObjectType);
    value.AddMember("k", 1, pool);
    PooledStores::String(value, "a string long enough for the pool", 33, pool);
    EXPECT_EQ(Bytes(value)[14], Bytes(Value("a string long enough for the pool", 33, pool))[14]);
    EXPECT_STREQ(value.GetString(), "a string long enough for the pool");
    PooledStores::String(value, "short", 5, pool);
    EXPECT_EQ(Bytes(value), Bytes(Value("short", 5, pool)));
    PooledStores::Number(value, -7);
    EXPECT_EQ(Bytes(value), Bytes(Value(-7)));
    PooledStores::Null(value);
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(Bytes(value), Bytes(Value()));
}

}  // namespace
