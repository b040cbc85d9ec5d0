/*
 * Builds both shader stages for a named stub graph and compares each text with its stored file, so
 * a changed byte in the generated source fails the test. The suite runs this once per name from
 * StubGraphNames().
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "LogCapture.h"
#include "StubGraphs.h"
#include "shaders/ShaderBuilder.h"

namespace {

// Set LUMO_UPDATE_GOLDEN=1 to rewrite the golden files from the current output; review the diff.
void UpdateGolden(const std::string& path, const std::string& text) {
    if (std::getenv("LUMO_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << text;
    }
}

class GoldenText : public testing::TestWithParam<std::string> {};

TEST_P(GoldenText, BothStagesMatchTheirFilesByteForByte) {
    StubGraph graph = MakeStubGraph(GetParam());
    ASSERT_TRUE(graph.vertex && graph.fragment);
    LogCapture capture;
    const std::shared_ptr<ShaderSource> source =
        ShaderBuilder::FromStubs(graph.vertex, graph.fragment);
    ASSERT_TRUE(source);
    EXPECT_EQ(capture.Count(LogLevel::Error) + capture.Count(LogLevel::Warning), 0u)
        << capture.Dump();

    const std::string vertexPath = GoldenPath(GetParam(), ".vert");
    const std::string fragmentPath = GoldenPath(GetParam(), ".frag");
    // Rewriting comes before reading, so in update mode the comparisons below read back what was
    // just written and show nothing about correctness.
    UpdateGolden(vertexPath, source->vertexText);
    UpdateGolden(fragmentPath, source->fragmentText);
    EXPECT_EQ(source->vertexText, ReadTextFile(vertexPath)) << vertexPath;
    EXPECT_EQ(source->fragmentText, ReadTextFile(fragmentPath)) << fragmentPath;
}

INSTANTIATE_TEST_SUITE_P(StubGraphs, GoldenText, testing::ValuesIn(StubGraphNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // The graph name becomes the test's name suffix, so it must be unique
                             // and hold only characters GoogleTest accepts there.
                             return info.param;
                         });

}  // namespace
