#pragma once

#include <string>

#include "core/Logger.h"

// The player's log sink: writes each line and "\n" to stderr as UTF-8. Units 0xFF80-0xFFFF are
// bytes that Log widened as signed numbers; they become their low byte again, so UTF-8 names from
// documents print as they were written.
class StderrLogSink {
public:
    static void Register();
    static void Unregister();
    // Lines below `level` are not written; Info, so every line, until set.
    static void SetMinimumLevel(LogLevel level);

    // The bytes the sink writes for one record's text, without the line break.
    static std::string Encode(const char16_t* text);

private:
    static void Write(void* context, LogRecord record);
    static LogLevel minimumLevel;
};
