#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes RGBA bytes, bottom row first as OpenGL reads them, as an 8-bit RGBA PNG with the top
// row first. False, with the reason on stderr, when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// Rows top first as stored in the file, or bottom first as OpenGL reads pixels back.
enum class RowOrder { TopFirst, BottomFirst };

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads any 8-bit PNG file as RGBA. False, with the reason on stderr, when it cannot be read.
bool ReadPng(const std::string& path, PngImage& image, RowOrder order = RowOrder::TopFirst);

// Where tests put the frames they render for people to look at: the folder named by the
// environment variable LUMO_FRAME_DIR, or "" when it is unset and no frames are wanted.
std::string FrameFolder();

// Writes `rgba` as <FrameFolder()>/<name>.png when frames are wanted; true when written or not
// wanted.
bool SaveFrame(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba);
