#pragma once

#include <string>
#include <vector>

#include "core/Logger.h"

// Records every log line while it exists. Lines are kept as delivered (16-bit units) and as the
// UTF-8 the player's sink would print, for readable assertions.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::u16string text;
        std::string utf8;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines; }
    size_t Count(LogLevel level) const;
    // Lines whose UTF-8 text contains `part`.
    size_t CountContaining(const std::string& part) const;
    size_t CountContaining(LogLevel level, const std::string& part) const;
    // Every line, one per row, for failure messages.
    std::string Dump() const;
    void Clear() { lines.clear(); }

private:
    static void Record(void* context, LogRecord record);
    std::vector<Line> lines;
};
