#include "platform/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/LogPrefix.h"
#include "core/Logger.h"

namespace {

// libpng reports its errors by longjmp; the writer keeps nothing that needs unwinding.
class PngWriter {
public:
    explicit PngWriter(std::FILE* file) : file(file) {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png != nullptr ? png_create_info_struct(png) : nullptr;
    }
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    bool Write(int width, int height, int channels, const uint8_t* pixels,
               const PngWriteOptions& options) {
        if (info == nullptr || setjmp(png_jmpbuf(png))) {
            return false;
        }
        png_init_io(png, file);
        const bool rgba = channels == 4 && !options.dropAlpha;
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (options.compressionLevel >= 0) {
            png_set_compression_level(png, options.compressionLevel);
        }
        if (options.leftFilterOnly) {
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        }
        png_write_info(png, info);
        if (channels == 4 && options.dropAlpha) {
            png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows given carry a fourth byte
        }
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
        for (int row = height - 1; row >= 0; --row) {
            png_write_row(png, pixels + rowBytes * static_cast<size_t>(row));
        }
        png_write_end(png, nullptr);
        return true;
    }

private:
    std::FILE* file;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// The failure `why` of writing `path`: logged, or kept in `reason` when there is one.
bool Refuse(const std::string& path, const std::string& why, std::string* reason) {
    if (reason != nullptr) {
        *reason = "cannot write " + path + ": " + why;
    } else {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: %s", path.c_str(), why.c_str());
    }
    return false;
}

}  // namespace

bool WritePngFile(const std::string& path, int width, int height, int channels,
                  const uint8_t* pixels) {
    return WritePngFileWith(path, width, height, channels, pixels, PngWriteOptions{});
}

bool WritePngFileWith(const std::string& path, int width, int height, int channels,
                      const uint8_t* pixels, const PngWriteOptions& options, std::string* reason) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || pixels == nullptr) {
        return Refuse(path,
                      "no " + std::to_string(width) + " x " + std::to_string(height) + " image",
                      reason);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return Refuse(path, std::strerror(errno), reason);
    }
    const bool written = PngWriter(file).Write(width, height, channels, pixels, options);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        return Refuse(path, closed ? "the image could not be encoded" : std::strerror(errno),
                      reason);
    }
    return true;
}
