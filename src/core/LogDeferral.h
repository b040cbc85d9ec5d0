#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Logger.h"

// While one exists, the lines logged wait in it instead of reaching the sinks: for work whose
// lines stand only if it succeeds as a whole. Release hands them on in order, Discard drops them;
// the destructor releases what is left. Deferrals nest: an inner one releases into the outer.
// Made and destroyed on the logging thread, innermost first.
class LogDeferral {
public:
    LogDeferral();
    ~LogDeferral();
    LogDeferral(const LogDeferral&) = delete;
    LogDeferral& operator=(const LogDeferral&) = delete;

    void Release();
    void Discard();

    // Called by the logger for every line: true when the innermost deferral took it.
    static bool Capture(const LogRecord& record);

private:
    struct Line {
        int32_t level;
        std::u16string text;
    };

    // Stops deferring; from here on this deferral's lines go where any other line goes.
    void Leave();

    std::vector<Line> lines;
    LogDeferral* outer;
    bool active = true;
};
