/*
 * Keeps the active deferrals as a stack linked through their outer pointers, with innermost as its
 * top, where captured lines wait until released or discarded.
 */
#include "core/LogDeferral.h"

#include <utility>

namespace {

LogDeferral* innermost = nullptr;

}  // namespace

LogDeferral::LogDeferral() : outer(innermost) {
    innermost = this;
}

LogDeferral::~LogDeferral() {
    Release();
}

void LogDeferral::Release() {
    if (!active) {
        return;
    }
    // Leaving first makes Capture see the outer deferral; otherwise the released lines would come
    // straight back to this one.
    Leave();
    const std::vector<Line> waiting = std::move(lines);
    for (const Line& line : waiting) {
        const LogRecord record{line.level, line.text.c_str()};
        if (!Capture(record)) {
            logSinks(record);
        }
    }
}

void LogDeferral::Discard() {
    if (active) {
        Leave();
        lines.clear();
    }
}

void LogDeferral::Leave() {
    active = false;
    innermost = outer;
}

bool LogDeferral::Capture(const LogRecord& record) {
    if (innermost == nullptr) {
        return false;
    }
    innermost->lines.push_back(Line{record.level, record.text});
    return true;
}
