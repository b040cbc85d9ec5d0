#pragma once

#include <cstddef>
#include <string_view>

// The prefix of our own log lines, "[Qualified::Function():LINE]: ", made by the compiler from the
// function it stands in and the line it is on, so that it stays true when code moves:
//     Log(LogLevel::Error, LOG_PREFIX, "No resource cache: %s has no mesh.", name);
// The lines whose prefixes are fixed texts of the system keep them as literals.
//
// A GNU statement expression (GCC and Clang) holds the prefix in a constant of its own, made at
// compile time from __PRETTY_FUNCTION__ of the enclosing function.
#define LOG_PREFIX                                                                                 \
    (__extension__({                                                                               \
        static constexpr auto lumoLogPrefix =                                                      \
            MakeLogPrefix<sizeof(__PRETTY_FUNCTION__) + kLogPrefixDecoration>(__PRETTY_FUNCTION__, \
                                                                              __LINE__);           \
        lumoLogPrefix.text;                                                                        \
    }))

// Room beyond the function's signature: "[", "():", ten digits, "]: " and the terminator.
constexpr size_t kLogPrefixDecoration = 20;

template <size_t Capacity>
struct LogPrefixText {
    char16_t text[Capacity];
};

namespace log_prefix {

// How GCC and Clang spell the unnamed namespace in a signature.
constexpr std::string_view kAnonymous[] = {"{anonymous}::", "(anonymous namespace)::"};

constexpr size_t SkipAnonymous(std::string_view signature, size_t at) {
    for (std::string_view marker : kAnonymous) {
        if (signature.substr(at, marker.size()) == marker) {
            return at + marker.size();
        }
    }
    return at;
}

// The '(' that opens the parameter list: the first one outside template arguments that does not
// begin an anonymous namespace.
constexpr size_t NameEnd(std::string_view signature) {
    int depth = 0;
    for (size_t at = 0; at < signature.size();) {
        const size_t skipped = SkipAnonymous(signature, at);
        if (skipped != at) {
            at = skipped;
            continue;
        }
        const char c = signature[at];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (c == '(' && depth == 0) {
            return at;
        }
        ++at;
    }
    return signature.size();
}

// Just after the space that ends the return type (outside template arguments and parentheses),
// and after the '*' or '&' that Clang writes against the name; 0 without a return type.
constexpr size_t NameBegin(std::string_view signature, size_t end) {
    int depth = 0;
    size_t begin = 0;
    for (size_t at = end; at > 0; --at) {
        const char c = signature[at - 1];
        if (c == '>' || c == ')') {
            ++depth;
        } else if (c == '<' || c == '(') {
            --depth;
        } else if (c == ' ' && depth == 0) {
            begin = at;
            break;
        }
    }
    while (begin < end && (signature[begin] == '*' || signature[begin] == '&')) {
        ++begin;
    }
    return begin;
}

}  // namespace log_prefix

// "[" + the qualified name in `signature` (a __PRETTY_FUNCTION__ text: return type, parameters,
// template arguments after them and unnamed namespaces left out) + "():" + line + "]: ". Capacity
// must hold the signature and kLogPrefixDecoration; a longer result is cut.
template <size_t Capacity>
constexpr LogPrefixText<Capacity> MakeLogPrefix(std::string_view signature, int line) {
    LogPrefixText<Capacity> prefix{};
    size_t length = 0;
    const auto put = [&prefix, &length](char c) {
        if (length + 1 < Capacity) {
            prefix.text[length++] = static_cast<char16_t>(c);
        }
    };
    put('[');
    const size_t end = log_prefix::NameEnd(signature);
    for (size_t at = log_prefix::NameBegin(signature, end); at < end;) {
        const size_t skipped = log_prefix::SkipAnonymous(signature, at);
        if (skipped != at) {
            at = skipped;
            continue;
        }
        put(signature[at++]);
    }
    for (char c : std::string_view("():")) {
        put(c);
    }
    char digits[12] = {};
    int count = 0;
    unsigned value = line > 0 ? static_cast<unsigned>(line) : 0u;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        put(digits[--count]);
    }
    for (char c : std::string_view("]: ")) {
        put(c);
    }
    return prefix;
}
