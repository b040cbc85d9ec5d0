/*
 * Checks the PNG writer by writing made-up pixels into a temporary folder and reading the files
 * back, once through libpng and once as raw bytes. The pixels come from a fixed formula, so each
 * run sees the same data. One test compares the decoded pixels, one the bytes and sizes of whole
 * files, and the last the refusals and the reasons given for them.
 */
#include "platform/PngFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PngFile.h"
#include "TempFolder.h"

namespace {

// Pixels that every filter and level must keep: a ramp that wraps (so Sub's differences wrap
// around 256), a channel of noise, and alpha that varies.
std::vector<uint8_t> TestPixels(int width, int height, int channels) {
    // Converting the width first makes the whole product a size_t, so it is not computed in int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    uint32_t noise = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Unsigned arithmetic wraps at 2^32 by definition, and the fixed start value makes the
        // noise the same on each run.
        noise = noise * 1103515245u + 12345u;
        const size_t channel = i % static_cast<size_t>(channels);
        // The top byte is taken because the low bits of such a generator repeat after a few steps.
        // The ramp wraps: with four channels, channel 2 of pixel 12 is 50 * 5 = 250, and of pixel
        // 13 it is 54 * 5 = 270, stored as 14.
        pixels[i] = channel == 1 ? static_cast<uint8_t>(noise >> 24)
                                 : static_cast<uint8_t>(i * (channel + 3));
    }
    return pixels;
}

// Binary mode and the stream buffer iterator keep each byte as it is, line breaks included. A file
// that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Read back by libpng, which checks every chunk's CRC and the zlib stream's checksum, the file
// holds the same pixels as it was given (alpha 255 where none was stored).
TEST(PngFile, LibpngReadsBackThePixelsWritten) {
    struct Case {
        int width;
        int height;
        int channels;
        bool dropAlpha;
        int level;
    };
    const Case cases[] = {
        {1, 1, 4, false, -1}, {3, 2, 3, false, 1}, {257, 5, 4, false, 0},
        {64, 48, 4, true, 1}, {17, 9, 4, true, 9}, {5, 300, 3, false, 6},
    };
    const TempFolder folder;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height) + " x " +
                     std::to_string(test.channels) + (test.dropAlpha ? " without alpha" : "") +
                     ", level " + std::to_string(test.level));
        const std::vector<uint8_t> pixels = TestPixels(test.width, test.height, test.channels);
        const std::string path = folder.Path() + "image.png";
        const PngWriteOptions options{test.level, test.dropAlpha};
        ASSERT_TRUE(
            WritePngFileWith(path, test.width, test.height, test.channels, pixels.data(), options));
        PngImage image;
        // The loop below compares equal indices, so with this row order the writer must take its
        // first row as the bottom of the picture.
        ASSERT_TRUE(ReadPng(path, image, RowOrder::BottomFirst));
        // The size is checked before the loop, which uses it to index image.rgba.
        ASSERT_EQ(image.width, test.width);
        ASSERT_EQ(image.height, test.height);
        const bool alphaStored = test.channels == 4 && !test.dropAlpha;
        for (size_t pixel = 0; pixel < static_cast<size_t>(test.width) * test.height; ++pixel) {
            for (size_t channel = 0; channel < 4; ++channel) {
                // The image read back has four channels per pixel whatever was written, so the two
                // indices differ: with three channels, pixel 2, channel 1 is pixels[7] and
                // rgba[9].
                const uint8_t expected = channel < 3 || alphaStored
                                             ? pixels[pixel * test.channels + channel]
                                             : uint8_t{255};
                ASSERT_EQ(image.rgba[pixel * 4 + channel], expected)
                    << "pixel " << pixel << ", channel " << channel;
            }
        }
        // The colour type in the header: RGB (2) when no alpha is stored, RGBA (6) otherwise.
        EXPECT_EQ(ReadBytes(path).at(25), alphaStored ? 6 : 2);
    }
}

TEST(PngFile, TheSamePixelsGiveTheSameBytesAndAHigherLevelNoLargerFile) {
    const std::vector<uint8_t> pixels = TestPixels(200, 100, 4);
    const TempFolder folder;
    std::string bytes[3];
    // The first two files must match byte for byte, and the third is compared with the first in
    // size. Equal sizes are accepted as well.
    const int levels[] = {1, 1, 9};
    for (int i = 0; i < 3; ++i) {
        const std::string path = folder.Path() + std::to_string(i) + ".png";
        ASSERT_TRUE(WritePngFileWith(path, 200, 100, 4, pixels.data(), {levels[i], true}));
        bytes[i] = ReadBytes(path);
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_LE(bytes[2].size(), bytes[0].size());
}

TEST(PngFile, WhatCannotBeWrittenIsRefusedWithTheReason) {
    const std::vector<uint8_t> pixels = TestPixels(4, 4, 4);
    const TempFolder folder;
    std::string reason;
    // The image itself is valid, so the refusal can come only from the folder, which the writer
    // does not create.
    EXPECT_FALSE(
        WritePngFileWith(folder.Path() + "missing/image.png", 4, 4, 4, pixels.data(), {}, &reason));
    EXPECT_EQ(reason,
              "cannot write " + folder.Path() + "missing/image.png: No such file or directory");
    EXPECT_FALSE(
        WritePngFileWith(folder.Path() + "image.png", 0, 4, 4, pixels.data(), {}, &reason));
    EXPECT_EQ(reason, "cannot write " + folder.Path() + "image.png: no 0 x 4 image");
    EXPECT_FALSE(
        WritePngFileWith(folder.Path() + "image.png", 4, 4, 2, pixels.data(), {}, &reason));
}

}  // namespace
