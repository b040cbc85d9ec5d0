#include "platform/StderrLogSink.h"

#include <cstdio>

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

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

}  // namespace

LogLevel StderrLogSink::minimumLevel = LogLevel::Info;

void StderrLogSink::Register() {
    logSinks.Add(nullptr, &StderrLogSink::Write);
}

void StderrLogSink::Unregister() {
    logSinks.Remove(nullptr, &StderrLogSink::Write);
}

void StderrLogSink::SetMinimumLevel(LogLevel level) {
    minimumLevel = level;
}

std::string StderrLogSink::Encode(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) {
        const char16_t unit = *text;
        if (unit >= 0xFF80) {
            out.push_back(static_cast<char>(unit & 0xFF));
        } else if (IsHighSurrogate(unit) && IsLowSurrogate(text[1])) {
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
    const std::string line = Encode(record.text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}
