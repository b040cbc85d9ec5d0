/*
 * Logs the readable name of the missing class, or its raw type name when demangling yields null,
 * then aborts.
 */
#include "core/ProcessWide.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "core/Logger.h"

void ReportMissingProcessWide(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    Log(LogLevel::Error, LOG_PREFIX,
        "There is no %s: it is used before it was made or after it was destroyed.",
        name ? name.get() : type.name());
    std::abort();
}
