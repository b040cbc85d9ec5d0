#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/CallbackSet.h"
#include "core/LogPrefix.h"

enum class LogLevel : int32_t { Info = 0, Warning = 1, Error = 2 };

// What a sink receives. `text` points into the logger's buffer and is valid only during the
// sink call: a sink that keeps the line copies it, and a sink never logs.
struct LogRecord {
    int32_t level;
    const char16_t* text;
};

using LogSinkSet = CallbackSet<LogRecord>;
extern LogSinkSet& logSinks;  // made during static start-up, never destroyed

// Each call site passes a prefix "[Qualified::Function():line]: ", which is part of the message
// text: a fixed literal where the text is the system's own, LOG_PREFIX everywhere else. Lines
// longer than the 30000-unit buffers are cut.
void Log(LogLevel level, const char16_t* prefix, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The format is a wide printf-style format whose %s arguments are `const char16_t*` strings.
void LogWide(LogLevel level, const char16_t* prefix, const char16_t* format, ...);

// A byte read as a signed 8-bit number, the way Log widens its message: ASCII stays, a byte with
// its high bit set becomes 0xFF00 | byte.
inline char16_t WidenByte(char byte) {
    return static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(byte)));
}

std::u16string WidenBytes(std::string_view bytes);
