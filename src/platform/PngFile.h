#pragma once

#include <cstdint>
#include <string>

// Writes 8-bit pixels with `channels` bytes each (3 RGB, 4 RGBA), rows bottom first as OpenGL
// reads them, as a PNG file with the top row first. The same pixels always give the same bytes.
// False, with an Error line naming the file and the reason, when it cannot be written.
bool WritePngFile(const std::string& path, int width, int height, int channels,
                  const uint8_t* pixels);

// How WritePngFileWith stores the pixels. Rows are always filtered by their left neighbour.
struct PngWriteOptions {
    int compressionLevel = -1;  // 0 (stored) to 9 (smallest), as zlib counts; -1 is 6
    bool dropAlpha = false;     // 4-byte pixels written as an RGB image, the fourth byte dropped
};

// WritePngFile with the options above. With a `reason`, a failure is not logged but described
// there ("cannot write <path>: <why>"), so that frames can be written side by side on threads
// other than the logger's.
bool WritePngFileWith(const std::string& path, int width, int height, int channels,
                      const uint8_t* pixels, const PngWriteOptions& options,
                      std::string* reason = nullptr);
