/*
 * Registers itself with the log sinks for its lifetime and appends a copy of each record it is
 * given; the counting methods then search those lines from first to last.
 */
#include "LogCapture.h"

#include "platform/StderrLogSink.h"

LogCapture::LogCapture() {
    logSinks.Add(this, &LogCapture::Record);
}

LogCapture::~LogCapture() {
    logSinks.Remove(this, &LogCapture::Record);
}

// Static, so that it can be registered as a plain function; `context` is the `this` given to Add
// and leads back to the capture.
void LogCapture::Record(void* context, LogRecord record) {
    auto* capture = static_cast<LogCapture*>(context);
    capture->lines.push_back(Line{static_cast<LogLevel>(record.level), std::u16string(record.text),
                                  StderrLogSink::Encode(record.text)});
}

size_t LogCapture::Count(LogLevel level) const {
    size_t count = 0;
    for (const Line& line : lines) {
        count += line.level == level ? 1 : 0;
    }
    return count;
}

// An empty `part` is found in any text, so it counts all lines.
size_t LogCapture::CountContaining(const std::string& part) const {
    size_t count = 0;
    for (const Line& line : lines) {
        count += line.utf8.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

size_t LogCapture::CountContaining(LogLevel level, const std::string& part) const {
    size_t count = 0;
    for (const Line& line : lines) {
        count += line.level == level && line.utf8.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

std::string LogCapture::Dump() const {
    std::string dump;
    for (const Line& line : lines) {
        dump += std::to_string(static_cast<int>(line.level)) + " " + line.utf8 + "\n";
    }
    return dump;
}
