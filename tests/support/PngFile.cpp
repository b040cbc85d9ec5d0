/*
 * Moves RGBA frames between memory and PNG files. Writing checks the buffer against the stated
 * size and hands it to WritePngFile, while reading uses libpng's simplified API in two steps,
 * header first and pixels second. SaveFrame writes only when FrameFolder gives a folder.
 */
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "platform/PngFile.h"

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // The width is widened to size_t before multiplying, so a large frame does not overflow int. A
    // 64 x 64 frame needs 16384 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        std::fprintf(stderr, "WritePng: %s: %d x %d does not match %zu bytes\n", path.c_str(),
                     width, height, rgba.size());
        return false;
    }
    if (!WritePngFile(path, width, height, 4, rgba.data())) {
        std::fprintf(stderr, "WritePng: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, PngImage& image, RowOrder order) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        std::fprintf(stderr, "ReadPng: %s: %s\n", path.c_str(), png.message);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    // A negative row stride stores the top row last.
    const auto rowBytes = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png));
    // For an image 64 pixels wide a row is 256 bytes, so the stride is 256 or -256.
    const png_int_32 stride = order == RowOrder::TopFirst ? rowBytes : -rowBytes;
    // `image` already has its new size and a zeroed buffer by now, so a failure here leaves it
    // changed.
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), stride, nullptr) == 0) {
        std::fprintf(stderr, "ReadPng: %s: %s\n", path.c_str(), png.message);
        png_image_free(&png);
        return false;
    }
    return true;
}

std::string FrameFolder() {
    const char* folder = std::getenv("LUMO_FRAME_DIR");
    return folder != nullptr ? folder : "";
}

bool SaveFrame(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) {
    const std::string folder = FrameFolder();
    return folder.empty() || WritePng(folder + "/" + name + ".png", width, height, rgba);
}
