#pragma once

#include <string>
#include <vector>

#include "gl/ProgramCache.h"
#include "player/FrameStatistics.h"

// What --stats reports at the end of a run: the frame times (FrameStatistics), the frames later
// than the display's refresh, the GPU time per frame, and the time spent loading, warming up and
// compiling shaders, and what the program cache did (programs asked for, linked and shared).
// Printed for people, or written as JSON for scripts.
struct StatsReport {
    static constexpr size_t kWorstBars = 8;

    FrameStatistics frames;
    std::vector<double> gpuMilliseconds;  // the frames the GPU timer could measure
    double refreshMilliseconds = 1000.0 / 60.0;
    double loadingSeconds = 0.0;  // reading and loading both documents, the loading screen
    double warmUpSeconds = 0.0;   // bringing every node of the demo up to date
    double compileSeconds = 0.0;  // building shader programs, during both of those and playback
    ProgramCounts programs;       // the program cache's counts at the end of the run

    // The program cache's counts as one line without its newline, as a check's summary prints it.
    static std::string ProgramLine(const ProgramCounts& counts);

    // The report as lines of text.
    std::string Text() const;
    // The same as a JSON object.
    std::string Json() const;
    // Writes Json() to `path`; false with an Error line when it cannot.
    bool WriteJson(const std::string& path) const;
    // Text() on stdout when `print`, Json() to `jsonPath` when it is not empty: what --stats and
    // --stats-json ask for. False with an Error line when the file cannot be written.
    bool Publish(bool print, const std::string& jsonPath) const;
};
