/*
 * Holds the table of global uniforms and the struct that stores their values to each other. Two
 * tests walk the member numbers from 0 up to kGlobalUniformCount, so a new member is covered
 * without editing them, while a list of samples fixes exact numbers and types. The last test
 * writes fields by name and reads them back by number through GetBytes and GetTexture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shaders/GlobalUniform.h"
#include "shaders/GlobalValues.h"

namespace {

// A texture field holds a pointer, so its size is that of a pointer; the remaining types take
// their size from their float layout.
size_t ByteCount(ValueType type) {
    return type == ValueType::Texture ? sizeof(TextureResource*)
                                      : static_cast<size_t>(GetFloatLayout(type).bytes);
}

TEST(GlobalUniform, NamesLookUpWholeAndCaseSensitive) {
    std::set<std::string> names;
    for (int number = 0; number < kGlobalUniformCount; ++number) {
        const auto member = static_cast<GlobalUniform>(number);
        const std::string name = GetGlobalUniformName(member);
        // The insert fails on a repeated name, which would make the lookup on the next line
        // ambiguous.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(FindGlobalUniform(name), member) << name;
    }
    // One wrong case, one trailing space, a prefix and an empty string: near misses must find
    // nothing rather than the closest member.
    EXPECT_EQ(FindGlobalUniform("gtime"), std::nullopt);
    EXPECT_EQ(FindGlobalUniform("gTime "), std::nullopt);
    EXPECT_EQ(FindGlobalUniform("gTim"), std::nullopt);
    EXPECT_EQ(FindGlobalUniform(""), std::nullopt);
    EXPECT_EQ(GetGlobalUniformName(GlobalUniform::None), std::string());
    EXPECT_EQ(GetGlobalUniformType(GlobalUniform::None), ValueType::None);
}

TEST(GlobalUniform, MembersHaveTheirFixedNumbersAndTypes) {
    EXPECT_EQ(kGlobalUniformCount, 37);
    EXPECT_EQ(static_cast<int>(GlobalUniform::None), 37);
    const std::vector<std::pair<std::string, std::pair<int, ValueType>>> samples = {
        {"gTime", {0, ValueType::Float}},
        {"gView", {3, ValueType::Matrix}},
        {"gSkylightTexture", {9, ValueType::Texture}},
        {"gSkylightColor", {12, ValueType::Vec3}},
        {"gRenderTargetSize", {16, ValueType::Vec2}},
        {"gAmbientColor", {21, ValueType::Vec4}},
        {"gGBufferSampleCount", {25, ValueType::Float}},
        {"gSquareTexture2", {36, ValueType::Texture}},
    };
    for (const auto& [name, expected] : samples) {
        const std::optional<GlobalUniform> member = FindGlobalUniform(name);
        // Ends the test on an unknown name, since the lines below dereference the optional.
        ASSERT_TRUE(member) << name;
        EXPECT_EQ(static_cast<int>(*member), expected.first) << name;
        EXPECT_EQ(GetGlobalUniformType(*member), expected.second) << name;
    }
}

// The field table and the type table must agree, and no two fields overlap.
TEST(GlobalValues, FieldTableMatchesTheMembers) {
    std::vector<std::pair<size_t, size_t>> ranges;
    for (int number = 0; number < kGlobalUniformCount; ++number) {
        const auto member = static_cast<GlobalUniform>(number);
        const GlobalField* field = GlobalValues::GetField(member);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type, GetGlobalUniformType(member)) << GetGlobalUniformName(member);
        // The range is half-open: a 4-byte field at offset 8 gives 8 to 12, so a neighbour may
        // start at 12.
        ranges.emplace_back(field->offset, field->offset + ByteCount(field->type));
        EXPECT_LE(ranges.back().second, sizeof(GlobalValues));
    }
    std::sort(ranges.begin(), ranges.end());
    // After sorting by start, comparing neighbours is enough to find an overlap anywhere.
    for (size_t i = 1; i < ranges.size(); ++i) {
        EXPECT_LE(ranges[i - 1].second, ranges[i].first);
    }
    EXPECT_EQ(GlobalValues::GetField(GlobalUniform::None), nullptr);
}

TEST(GlobalValues, ReadsFieldsByMemberNumber) {
    GlobalValues values;
    values.gTime = 2.5f;
    values.gView.m[3] = 7.0f;
    values.gSkylightColor = Vec3{0.1f, 0.2f, 0.3f};
    auto* texture = reinterpret_cast<TextureResource*>(&values);  // only compared
    values.gSquareTexture2 = texture;

    EXPECT_EQ(*static_cast<const float*>(values.GetBytes(GlobalUniform::gTime)), 2.5f);
    const auto* view = static_cast<const float*>(values.GetBytes(GlobalUniform::gView));
    EXPECT_EQ(view[3], 7.0f);  // element order kept
    EXPECT_EQ(view[0], 1.0f);  // matrices start as the identity
    const auto* color = static_cast<const float*>(values.GetBytes(GlobalUniform::gSkylightColor));
    EXPECT_EQ(color[2], 0.3f);
    EXPECT_EQ(values.GetTexture(GlobalUniform::gSquareTexture2), texture);
    EXPECT_EQ(values.GetTexture(GlobalUniform::gSkylightTexture), nullptr);

    EXPECT_EQ(values.GetBytes(GlobalUniform::gSquareTexture2), nullptr);  // not a value
    EXPECT_EQ(values.GetTexture(GlobalUniform::gTime), nullptr);          // not a texture
    EXPECT_EQ(values.GetBytes(GlobalUniform::None), nullptr);
    // A number below zero is as much out of range as None, which sits one past the last member;
    // both must give null instead of reading outside the table.
    EXPECT_EQ(values.GetBytes(static_cast<GlobalUniform>(-1)), nullptr);
}

}  // namespace
