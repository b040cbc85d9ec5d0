/*
 * Builds one char16_t line from a prefix and a printf-style message and passes it to the log
 * sinks. Log formats bytes into the narrow buffer and widens them behind the prefix, while LogWide
 * runs WideFormatter directly on the wide buffer. Both finish in Deliver, which offers the record
 * to LogDeferral first and calls the sinks only when that declines it. The two static buffers are
 * reused from call to call, so a record's text lasts only until the next line is formatted.
 */
#include "core/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/LogDeferral.h"

LogSinkSet& logSinks = *new LogSinkSet();

namespace {

constexpr size_t kBufferSize = 30000;

// Shared by every call: the logger is single-threaded and sinks must not log.
char narrowBuffer[kBufferSize];
char16_t wideBuffer[kBufferSize];

// Appends `text` at `length` in the wide buffer, cut so that the terminator always fits.
size_t AppendWide(size_t length, const char16_t* text) {
    // With 30000 units, the last text unit lands at index 29998 at the latest, leaving 29999 for
    // the terminator.
    while (*text != 0 && length + 1 < kBufferSize) {
        wideBuffer[length++] = *text++;
    }
    wideBuffer[length] = 0;
    return length;
}

size_t AppendWidened(size_t length, const char* bytes) {
    while (*bytes != 0 && length + 1 < kBufferSize) {
        // Bytes are widened one by one and UTF-8 is not decoded: C3 A9 becomes the two units FFC3
        // FFA9.
        wideBuffer[length++] = WidenByte(*bytes++);
    }
    wideBuffer[length] = 0;
    return length;
}

void Deliver(LogLevel level) {
    const LogRecord record{static_cast<int32_t>(level), wideBuffer};
    if (!LogDeferral::Capture(record)) {
        logSinks(record);
    }
}

// Formats one conversion of a wide format. %s takes a char16_t string; every other conversion
// is handed to vsnprintf through a narrow copy of its conversion text.
class WideFormatter {
public:
    WideFormatter(size_t start, va_list* args) : length(start), args(args) {}

    size_t Format(const char16_t* format) {
        while (*format != 0 && length + 1 < kBufferSize) {
            if (*format != u'%') {
                Put(*format++);
            } else {
                format = Conversion(format);
            }
        }
        // Put writes no terminator, so the line is only complete here.
        wideBuffer[length] = 0;
        return length;
    }

private:
    size_t length;
    // A pointer, so that each va_arg in a helper advances the one list that LogWide started.
    va_list* args;

    void Put(char16_t unit) {
        if (length + 1 < kBufferSize) {
            wideBuffer[length++] = unit;
        }
    }

    const char16_t* Conversion(const char16_t* format) {
        char conversionText[32];
        size_t conversionLength = 0;
        conversionText[conversionLength++] = '%';
        ++format;
        // The 0x80 test rejects units whose low byte merely looks like a flag: 0x0130 narrows to
        // '0'. The size test keeps two places free, for the conversion letter and the terminator.
        while (*format != 0 && std::strchr("-+ #0123456789.hlzjt", static_cast<char>(*format)) &&
               *format < 0x80 && conversionLength + 2 < sizeof(conversionText)) {
            conversionText[conversionLength++] = static_cast<char>(*format++);
        }
        const char16_t conversion = *format;
        // The format ended inside a conversion. Nothing is put, and returning the terminator's
        // position ends the loop in Format.
        if (conversion == 0) {
            return format;
        }
        conversionText[conversionLength++] = static_cast<char>(conversion);
        conversionText[conversionLength] = 0;
        ++format;
        switch (conversion) {
            case u'%':
                Put(u'%');
                break;
            case u's':
                PutString(va_arg(*args, const char16_t*));
                break;
            case u'c':
                // A char16_t passed through "..." is promoted to int, so it has to be read as one.
                Put(static_cast<char16_t>(va_arg(*args, int)));
                break;
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X':
            case u'o':
                // The length letters copied from the format choose the argument type: "%zu" reads
                // a size_t, "%llx" a long long and "%d" an int. A z takes precedence over an l.
                PutInteger(conversionText, std::strchr(conversionText, 'l') != nullptr,
                           std::strchr(conversionText, 'z') != nullptr);
                break;
            case u'f':
            case u'F':
            case u'e':
            case u'E':
            case u'g':
            case u'G':
                PutFloating(conversionText, va_arg(*args, double));
                break;
            case u'p':
                PutPointer(conversionText, va_arg(*args, void*));
                break;
            default:
                break;
        }
        return format;
    }

    void PutString(const char16_t* text) {
        if (text == nullptr) {
            text = u"(null)";
        }
        while (*text != 0) {
            Put(*text++);
        }
    }

    void PutBytes(const char* bytes) {
        while (*bytes != 0) {
            // Zero-extended, unlike WidenByte: E9 becomes 00E9 here, not FFE9.
            Put(static_cast<char16_t>(static_cast<unsigned char>(*bytes++)));
        }
    }

    void PutInteger(const char* conversion, bool isLong, bool isSize) {
        char digits[128];
        if (isSize) {
            std::snprintf(digits, sizeof(digits), conversion, va_arg(*args, size_t));
        } else if (isLong) {
            std::snprintf(digits, sizeof(digits), conversion, va_arg(*args, long long));
        } else {
            std::snprintf(digits, sizeof(digits), conversion, va_arg(*args, int));
        }
        PutBytes(digits);
    }

    void PutFloating(const char* conversion, double value) {
        char digits[512];
        // Plain "%f" of the largest double needs 316 characters (309 digits, the point, 6
        // decimals), which fits; a larger precision is cut at 511.
        std::snprintf(digits, sizeof(digits), conversion, value);
        PutBytes(digits);
    }

    void PutPointer(const char* conversion, void* value) {
        char digits[64];
        std::snprintf(digits, sizeof(digits), conversion, value);
        PutBytes(digits);
    }
};

}  // namespace

void Log(LogLevel level, const char16_t* prefix, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(narrowBuffer, kBufferSize, format, args);
    va_end(args);
    const size_t length = AppendWide(0, prefix);
    AppendWidened(length, narrowBuffer);
    Deliver(level);
}

void LogWide(LogLevel level, const char16_t* prefix, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    // The prefix goes in first, and its length is where the formatter starts writing.
    WideFormatter(AppendWide(0, prefix), &args).Format(format);
    va_end(args);
    Deliver(level);
}

std::u16string WidenBytes(std::string_view bytes) {
    std::u16string wide;
    // Each byte gives one unit, so this is the exact size; a 0 byte is kept and does not end the
    // text.
    wide.reserve(bytes.size());
    for (const char byte : bytes) {
        wide.push_back(WidenByte(byte));
    }
    return wide;
}
