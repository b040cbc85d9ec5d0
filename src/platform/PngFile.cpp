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

    bool Write(int width, int height, int channels, const uint8_t* pixels) {
        if (info == nullptr || setjmp(png_jmpbuf(png))) {
            return false;
        }
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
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

}  // namespace

bool WritePngFile(const std::string& path, int width, int height, int channels,
                  const uint8_t* pixels) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || pixels == nullptr) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: no %d x %d image", path.c_str(), width,
            height);
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = PngWriter(file).Write(width, height, channels, pixels);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        Log(LogLevel::Error, LOG_PREFIX, "cannot write %s: %s", path.c_str(),
            closed ? "the image could not be encoded" : std::strerror(errno));
        return false;
    }
    return true;
}
