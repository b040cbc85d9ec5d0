/*
 * Counts errors through a log callback registered with the object's own address as context and
 * removed on destruction.
 */
#include "core/ErrorCount.h"

ErrorCount::ErrorCount() {
    logSinks.Add(this, &ErrorCount::Record);
}

ErrorCount::~ErrorCount() {
    logSinks.Remove(this, &ErrorCount::Record);
}

void ErrorCount::Record(void* context, LogRecord record) {
    if (record.level == static_cast<int32_t>(LogLevel::Error)) {
        ++static_cast<ErrorCount*>(context)->count;
    }
}
