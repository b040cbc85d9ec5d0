/*
 * Builds one run of sixteen frames whose figures can be worked out by hand, then checks what the
 * report makes of it: the ranking of the bars, the text, the JSON and the file that holds the
 * JSON. The tests start from fresh copies made by KnownRun(), so a field changed in one does not
 * reach another. The expected strings follow from the numbers set there, so the two have to be
 * edited together.
 */
#include "player/StatsReport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "TempFolder.h"

namespace {

// Bar 1 (beats 0-4) has four 10 ms frames, bar 2 two of 40 ms, bar 3 ten of 5 ms: by mean frame
// time bar 2 is the slowest, then 1, then 3, though bar 3 takes longer in total than bar 1.
StatsReport KnownRun() {
    StatsReport report;
    for (int frame = 0; frame < 4; ++frame) {
        report.frames.Add(10.0, static_cast<float>(frame));
    }
    report.frames.Add(40.0, 4.0f);
    report.frames.Add(40.0, 6.0f);
    // Quarter-beat steps run from beat 8.0 to 10.25, so the ten frames stay inside bar 3. Sorted,
    // the run is ten times 5, four times 10 and two times 40 ms: the median is 5, and the top two
    // ranks, where the 95% and 99% figures fall, are both 40.
    for (int frame = 0; frame < 10; ++frame) {
        report.frames.Add(5.0, 8.0f + 0.25f * static_cast<float>(frame));
    }
    report.gpuMilliseconds = {2.0, 4.0};
    // 16 ms lies between 10 and 40, so just the two frames of bar 2 count as late.
    report.refreshMilliseconds = 16.0;
    report.loadingSeconds = 1.5;
    report.warmUpSeconds = 0.25;
    report.compileSeconds = 0.125;
    // The counts add up: 29 requests are 14 distinct programs and 15 shared ones, and the 14 are
    // 13 linked and 1 failed.
    report.programs.requested = 29;
    report.programs.distinct = 14;
    report.programs.linked = 13;
    report.programs.shared = 15;
    report.programs.failed = 1;
    report.programs.compileSeconds = 0.5;
    report.programs.parallel = true;
    return report;
}

TEST(StatsReport, TellsTheSlowestBarsByMeanFrameTime) {
    // Asking for 8 bars of a run that has three gives three. The index counts from 0, while the
    // text and the JSON count bars from 1, so index 1 here is bar 2 there.
    const std::vector<FrameStatistics::Bar> bars = KnownRun().frames.SlowestBars(8);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].index, 1);
    EXPECT_EQ(bars[1].index, 0);
    EXPECT_EQ(bars[2].index, 2);
    EXPECT_EQ(KnownRun().frames.SlowestBars(1).size(), 1u);
}

TEST(StatsReport, PrintsTheFiguresForPeopleAndScripts) {
    const StatsReport report = KnownRun();
    const std::string text = report.Text();
    // Two frames tie at 40 ms, at beats 4 and 6; the worst frame reported is the earlier one.
    for (const char* line :
         {"frames: 16", "median 5.00 ms, 95% 40.00 ms, 99% 40.00 ms",
          "worst frame: 40.00 ms at beat 4.00",
          "late frames: 2 (longer than the refresh of 16.00 ms)",
          "GPU time: mean 3.00 ms, worst 4.00 ms over 2 frames",
          "loading 1.500 s, warm-up 0.250 s, shader compiling 0.125 s",
          "programs: 29 asked for, 14 distinct; 13 linked, 15 shared, 1 failed; 0.500 s compiling "
          "(in the driver's threads)\n",
          "slowest bars (mean frame time): 2 (40.0 ms) 1 (10.0 ms) 3 (5.0 ms)"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    const TempFolder folder;
    const std::string path = folder.Path() + "stats.json";
    ASSERT_TRUE(report.WriteJson(path));
    std::ifstream file(path);
    std::stringstream json;
    json << file.rdbuf();
    EXPECT_EQ(json.str(), report.Json());
    for (const char* member : {"\"lateFrames\": 2", "\"p95Ms\": 40.0", "\"gpuMeanMs\": 3.0",
                               "\"bar\": 2", "\"firstBeat\": 4.0", "\"meanMs\": 40.0"}) {
        EXPECT_NE(json.str().find(member), std::string::npos) << member << "\n" << json.str();
    }
}

// The program figures sit in an object of their own, so that the run's own compileSeconds (every
// build the process made) and the cache's (the builds the cache made) cannot be mistaken.
TEST(StatsReport, ReportsTheProgramsAskedForLinkedAndShared) {
    StatsReport report = KnownRun();
    rapidjson::Document json;
    json.Parse(report.Json().c_str());
    // Looking up a missing member trips an assertion inside rapidjson, so its presence is checked
    // first.
    ASSERT_TRUE(json.IsObject() && json.HasMember("programs")) << report.Json();
    const rapidjson::Value& programs = json["programs"];
    const std::vector<std::pair<const char*, uint64_t>> counts = {
        {"requested", 29}, {"distinct", 14}, {"linked", 13}, {"shared", 15}, {"failed", 1}};
    for (const auto& [name, value] : counts) {
        ASSERT_TRUE(programs.HasMember(name) && programs[name].IsUint64()) << name;
        EXPECT_EQ(programs[name].GetUint64(), value) << name;
    }
    EXPECT_DOUBLE_EQ(programs["compileSeconds"].GetDouble(), 0.5);
    EXPECT_TRUE(programs["parallel"].GetBool());
    EXPECT_DOUBLE_EQ(json["compileSeconds"].GetDouble(), 0.125);

    report.programs.parallel = false;
    EXPECT_NE(report.Text().find("0.500 s compiling (one at a time)\n"), std::string::npos)
        << report.Text();
    EXPECT_NE(report.Json().find("\"parallel\": false"), std::string::npos) << report.Json();
}

TEST(StatsReport, AFileThatCannotBeWrittenIsAnError) {
    LogCapture log;
    EXPECT_FALSE(KnownRun().WriteJson("/no/such/folder/stats.json"));
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "cannot write /no/such/folder/stats.json"), 1u)
        << log.Dump();
}

}  // namespace
