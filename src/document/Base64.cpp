/*
 * Collects six bits per character in an accumulator and takes a byte off its top once eight are
 * there.
 */
#include "document/Base64.h"

namespace {

// The 6-bit value of an alphabet character, or -1.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

DecodedBase64 DecodeBase64(std::string_view text) {
    DecodedBase64 result;
    result.bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int bitCount = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const int sextet = SextetOf(text[i]);
        if (sextet < 0) {
            // "=" is an ordinary end, so it does not count as foreign.
            result.foreignCharacter = text[i] != '=';
            break;
        }
        // For "TWE=", 19 and 22 make 1238 in 12 bits: 1238 >> 4 gives 77 and leaves 6. Then 4
        // makes 388 in 10 bits, giving 97.
        bits = (bits << 6) | static_cast<uint32_t>(sextet);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            result.bytes.push_back(static_cast<uint8_t>(bits >> bitCount));
            bits &= (1u << bitCount) - 1;
        }
    }
    result.stop = i;
    return result;
}
