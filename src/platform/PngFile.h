#pragma once

#include <cstdint>
#include <string>

// Writes 8-bit pixels with `channels` bytes each (3 RGB, 4 RGBA), rows bottom first as OpenGL
// reads them, as a PNG file with the top row first. The same pixels always give the same bytes.
// False, with an Error line naming the file and the reason, when it cannot be written.
bool WritePngFile(const std::string& path, int width, int height, int channels,
                  const uint8_t* pixels);
