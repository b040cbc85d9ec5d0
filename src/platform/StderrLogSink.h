#pragma once

#include <string>

#include "core/Logger.h"

// The player's log sink: writes each line and "\n" to stderr as UTF-8. Units 0xFF80-0xFFFF are
// bytes that Log widened as signed numbers; they become their low byte again, so UTF-8 names from
// documents print as they were written.
//
// A line logged again right after itself (a fault met on every frame) is written once; when
// another line comes, the sink is unregistered or the process ends, one line
// "… repeated N times" counts the copies left out. The lines themselves are never changed.
class StderrLogSink {
public:
    // Also writes the count of a pending repeat when the process ends.
    static void Register();
    // Writes the count of a pending repeat first.
    static void Unregister();
    // Lines below `level` are not written; Warning, so warnings and errors, until set.
    static void SetMinimumLevel(LogLevel level);

    // The bytes the sink writes for one record's text, without the line break.
    static std::string Encode(const char16_t* text);

private:
    static void Write(void* context, LogRecord record);
    static void WriteRepeatCount();
    static LogLevel minimumLevel;
};
