#pragma once

#include <cstddef>

#include "core/Logger.h"

// Counts the Error lines logged while it exists, whatever the sinks show.
class ErrorCount {
public:
    ErrorCount();
    ~ErrorCount();
    ErrorCount(const ErrorCount&) = delete;
    ErrorCount& operator=(const ErrorCount&) = delete;

    size_t Get() const { return count; }

private:
    static void Record(void* context, LogRecord record);
    size_t count = 0;
};
