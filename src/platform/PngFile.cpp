#include "platform/PngFile.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/LogPrefix.h"
#include "core/Logger.h"

namespace {

// A PNG file is a signature and three chunks: the header, one IDAT holding the zlib stream of the
// filtered rows, and the end. The stream is made by libdeflate in one call over the whole image:
// at level 1 it takes half of zlib's time and gives files a tenth smaller, and compression is
// what a capture spends its time on. Every row is filtered by its left neighbour (Sub), which
// suits rendered pictures and costs one subtraction a byte.
class PngStream {
public:
    explicit PngStream(std::FILE* file) : file(file) {}

    bool Write(int width, int height, int channels, const uint8_t* pixels,
               const PngWriteOptions& options) {
        const int stored = channels == 4 && options.dropAlpha ? 3 : channels;
        const std::vector<uint8_t> rows = FilterRows(width, height, channels, stored, pixels);
        std::vector<uint8_t> stream;
        if (!Compress(rows, options.compressionLevel, stream)) {
            return false;
        }
        static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        return Put(kSignature, sizeof kSignature) && PutHeader(width, height, stored) &&
               PutChunk("IDAT", stream.data(), stream.size()) && PutChunk("IEND", nullptr, 0);
    }

private:
    // The rows top first, each a filter byte (1, Sub) and the differences of its bytes from those
    // one pixel to their left; OpenGL's rows come bottom first.
    static std::vector<uint8_t> FilterRows(int width, int height, int channels, int stored,
                                           const uint8_t* pixels) {
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(stored);
        std::vector<uint8_t> rows((rowBytes + 1) * static_cast<size_t>(height));
        uint8_t* out = rows.data();
        for (int row = height - 1; row >= 0; --row) {
            const uint8_t* in =
                pixels + static_cast<size_t>(width) * channels * static_cast<size_t>(row);
            *out++ = 1;
            uint8_t left[4] = {0, 0, 0, 0};
            for (int x = 0; x < width; ++x, in += channels) {
                for (int c = 0; c < stored; ++c) {
                    *out++ = static_cast<uint8_t>(in[c] - left[c]);
                    left[c] = in[c];
                }
            }
        }
        return rows;
    }

    static bool Compress(const std::vector<uint8_t>& rows, int level, std::vector<uint8_t>& out) {
        libdeflate_compressor* compressor =
            libdeflate_alloc_compressor(level < 0 ? kDefaultLevel : std::min(level, 9));
        if (compressor == nullptr) {
            return false;
        }
        out.resize(libdeflate_zlib_compress_bound(compressor, rows.size()));
        const size_t size =
            libdeflate_zlib_compress(compressor, rows.data(), rows.size(), out.data(), out.size());
        libdeflate_free_compressor(compressor);
        out.resize(size);
        return size > 0;
    }

    // Width, height, 8 bits a channel, RGB (2) or RGBA (6), deflate, adaptive filters, no
    // interlace.
    bool PutHeader(int width, int height, int stored) {
        uint8_t header[13] = {};
        PutBigEndian(header, static_cast<uint32_t>(width));
        PutBigEndian(header + 4, static_cast<uint32_t>(height));
        header[8] = 8;
        header[9] = stored == 4 ? 6 : 2;
        return PutChunk("IHDR", header, sizeof header);
    }

    // Length, type, data, and the CRC-32 of type and data.
    bool PutChunk(const char type[4], const uint8_t* data, size_t size) {
        uint8_t length[4];
        PutBigEndian(length, static_cast<uint32_t>(size));
        uint32_t crc = libdeflate_crc32(0, type, 4);
        crc = size > 0 ? libdeflate_crc32(crc, data, size) : crc;
        uint8_t check[4];
        PutBigEndian(check, crc);
        return Put(length, 4) && Put(type, 4) && (size == 0 || Put(data, size)) && Put(check, 4);
    }

    static void PutBigEndian(uint8_t* at, uint32_t value) {
        at[0] = static_cast<uint8_t>(value >> 24);
        at[1] = static_cast<uint8_t>(value >> 16);
        at[2] = static_cast<uint8_t>(value >> 8);
        at[3] = static_cast<uint8_t>(value);
    }

    bool Put(const void* data, size_t size) { return std::fwrite(data, 1, size, file) == size; }

    static constexpr int kDefaultLevel = 6;
    std::FILE* file;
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
    const bool written = PngStream(file).Write(width, height, channels, pixels, options);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        return Refuse(path, closed ? "the image could not be encoded" : std::strerror(errno),
                      reason);
    }
    return true;
}
