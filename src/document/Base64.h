#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// What DecodeBase64 made of a text.
struct DecodedBase64 {
    std::vector<uint8_t> bytes;
    size_t stop = 0;  // offset where decoding stopped: the text's length when it ran out
    bool foreignCharacter =
        false;  // stopped at a character that is neither "=" nor in the alphabet
};

// Decodes the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/") up to the first "=" or
// the first character outside it. A final group of two or three characters gives one or two
// bytes; a single character left over gives none.
DecodedBase64 DecodeBase64(std::string_view text);
