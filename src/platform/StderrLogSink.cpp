/*
 * Turns log records into UTF-8 bytes and writes them to stderr, folding a run of equal lines into
 * one line and a count. Write drops records under the minimum level, encodes the rest and compares
 * them with lastLine, which also holds the pending count. A different line first flushes that
 * count through WriteRepeatCount and then becomes the new lastLine. Unregister and the exit
 * handler flush the same way, so a run that no other line ends is still counted.
 */
#include "platform/StderrLogSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The last line written, and how many times it came again since without being written.
struct LastLine {
    int32_t level = -1;
    std::string bytes;
    uint64_t repeats = 0;
};

LastLine lastLine;

void WriteBytes(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

}  // namespace

LogLevel StderrLogSink::minimumLevel = LogLevel::Warning;

void StderrLogSink::Register() {
    // The static local calls atexit once, however often Register runs.
    static const bool countAtExit = std::atexit(&StderrLogSink::WriteRepeatCount) == 0;
    (void)countAtExit;
    logSinks.Add(nullptr, &StderrLogSink::Write);
}

void StderrLogSink::Unregister() {
    WriteRepeatCount();
    // Forgotten so that the same line is written in full after a new Register.
    lastLine = LastLine();
    logSinks.Remove(nullptr, &StderrLogSink::Write);
}

void StderrLogSink::SetMinimumLevel(LogLevel level) {
    minimumLevel = level;
}

std::string StderrLogSink::Encode(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) {
        const char16_t unit = *text;
        // Tested before the general case: 0xFFC3 becomes the single byte 0xC3, where AppendUtf8
        // would make three bytes of it.
        if (unit >= 0xFF80) {
            out.push_back(static_cast<char>(unit & 0xFF));
        } else if (IsHighSurrogate(unit) && IsLowSurrogate(text[1])) {
            // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. After the last unit
            // text[1] is the ending 0, so a lone high surrogate is encoded by itself below.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[1] - 0xDC00));
            ++text;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

void StderrLogSink::Write(void*, LogRecord record) {
    if (record.level < static_cast<int32_t>(minimumLevel)) {
        return;
    }
    std::string bytes = Encode(record.text) + "\n";
    // The bytes end in a line break, so the empty initial lastLine never matches.
    if (record.level == lastLine.level && bytes == lastLine.bytes) {
        ++lastLine.repeats;
        return;
    }
    WriteRepeatCount();
    WriteBytes(bytes);
    lastLine.level = record.level;
    lastLine.bytes = std::move(bytes);
}

void StderrLogSink::WriteRepeatCount() {
    if (lastLine.repeats == 0) {
        return;
    }
    WriteBytes("\xE2\x80\xA6 repeated " + std::to_string(lastLine.repeats) +
               (lastLine.repeats == 1 ? " time\n" : " times\n"));
    lastLine.repeats = 0;
}
