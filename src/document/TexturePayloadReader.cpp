/*
 * Turns a texture entry into a texture resource and sets it as the node's value. The members are
 * read first, then the size is checked, and only then is the base64 text decoded and copied into a
 * zeroed buffer for the cache. A failed step returns before SetValue, so the node's value is left
 * alone; short data and an unknown type name are reported but do not stop the work.
 */
#include "document/TexturePayloadReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "core/Limits.h"
#include "core/Logger.h"
#include "document/Base64.h"
#include "document/JSONDeserializer.h"
#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"

// FindFormat casts these numbers straight to TextureFormat, so they must match its enumerators.
const EnumMapper<char> textureFormats[] = {
    {"RGBA8", 0}, {"RGBA16", 1}, {"RGBA16F", 2}, {"RGBA32F", 3}, {nullptr, -1},
};

namespace {

struct TextureEntry {
    int32_t width = 0;
    int32_t height = 0;
    std::string type;
    std::string base64;
};

// Stops at the first member that cannot be read, so the ones after it keep their defaults; the
// caller then gives up on the entry.
bool ReadMembers(const JSONReader& entry, TextureEntry& out) {
    const JSONReader::Value& object = entry.GetEntry();
    return entry.ReadInt(object, "", "width", out.width) &&
           entry.ReadInt(object, "", "height", out.height) &&
           entry.ReadString(object, "", "type", out.type) &&
           entry.ReadString(object, "", "base64", out.base64);
}

TextureFormat FindFormat(const std::string& type) {
    const int value = EnumMapper<char>::GetEnumFromString(textureFormats, type);
    if (value < 0) {
        Log(LogLevel::Error, FixedPrefix::kJSONDeserializerDeserializeTextureNode203,
            "Unknown texture type: %s", type.c_str());
    }
    // An unknown name is not refused: -1 goes on as the format, both to BytesPerPixel and to
    // CreateTextureFromPixels.
    return static_cast<TextureFormat>(value);
}

// The bytes of the pixels; -1, reported, when the size is not positive or they do not fit in a
// signed 32-bit count.
int64_t PixelBytes(const JSONReader& entry, const TextureEntry& texture, TextureFormat format) {
    if (texture.width <= 0 || texture.height <= 0) {
        entry.ReportError(LOG_PREFIX, "the texture is %d x %d pixels; it is not made.",
                          texture.width, texture.height);
        return -1;
    }
    // Widened before multiplying: 65536 x 65536 gives 4294967296 here, which the check below
    // refuses, where a 32-bit product would overflow.
    const int64_t pixels = int64_t{texture.width} * texture.height;
    const int64_t bytes = pixels * BytesPerPixel(format);
    // The pixel count is tested on its own as well, so that bound holds whatever BytesPerPixel
    // gives for the format.
    if (pixels > std::numeric_limits<int32_t>::max() || bytes > Limits::kTextureBytes) {
        entry.ReportError(LOG_PREFIX,
                          "a texture of %d x %d pixels of type %s is larger than the %lld bytes "
                          "accepted; it is not made.",
                          texture.width, texture.height, texture.type.c_str(),
                          static_cast<long long>(Limits::kTextureBytes));
        return -1;
    }
    return bytes;
}

// Tells apart a decode that stopped at a foreign character, where the offset helps to find it,
// from text that simply ended too early.
void ReportShortData(const JSONReader& entry, const DecodedBase64& data, int64_t needed) {
    if (data.foreignCharacter) {
        entry.ReportError(LOG_PREFIX,
                          "\"base64\" has a character outside the base64 alphabet at offset %zu; "
                          "decoding stopped there after %zu of the %lld bytes of the pixels; the "
                          "rest is zero.",
                          data.stop, data.bytes.size(), static_cast<long long>(needed));
    } else {
        entry.ReportError(LOG_PREFIX,
                          "\"base64\" holds %zu of the %lld bytes of the pixels; the rest is zero.",
                          data.bytes.size(), static_cast<long long>(needed));
    }
}

// False, reported, when the driver cannot take a texture of this size. Without OpenGL there is
// no limit to check.
bool FitsDriver(const JSONReader& entry, const TextureEntry& texture) {
    const OpenGLAPI* gl = OpenGLAPI::TryGet();
    const int32_t limit = gl != nullptr ? gl->GetMaxTextureSize() : texture.width;
    if (texture.width <= limit && texture.height <= limit) {
        return true;
    }
    entry.ReportError(LOG_PREFIX,
                      "the texture is %d x %d pixels, beyond the %d the driver takes; it is not "
                      "made.",
                      texture.width, texture.height, limit);
    return false;
}

const RegisteredPayloadReader<StaticValueNode<ValueType::Texture>> textureReader(
    DeserializeTextureNode);

}  // namespace

void DeserializeTextureNode(JSONDeserializer& loader, const JSONReader& entry,
                            StaticValueNode<ValueType::Texture>& node) {
    TextureEntry texture;
    if (!ReadMembers(entry, texture)) {
        return;
    }
    const TextureFormat format = FindFormat(texture.type);
    const int64_t needed = PixelBytes(entry, texture, format);
    if (needed < 0 || !FitsDriver(entry, texture)) {
        return;
    }
    // Decoded even without OpenGL, so that a document is checked in full where there is none.
    const DecodedBase64 data = DecodeBase64(texture.base64);
    // Surplus bytes pass without a report here; the copy below cuts them off at the needed size.
    if (static_cast<int64_t>(data.bytes.size()) < needed) {
        ReportShortData(entry, data, needed);
    }
    ResourceCache* cache = ResourceCache::TryGet();
    if (cache == nullptr) {
        entry.ReportError(LOG_PREFIX,
                          "no OpenGL resources to make the texture with; it is not made.");
        return;
    }
    const auto size = static_cast<size_t>(needed);
    // The trailing parentheses zero the buffer, which is what makes the rest of short data zero.
    // With nothrow a failed allocation gives null, so it can be reported like the other failures.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size]());
    if (!pixels) {
        entry.ReportError(LOG_PREFIX,
                          "no memory for the %zu bytes of the pixels; the texture is not made.",
                          size);
        return;
    }
    // If 16 bytes are needed and 10 were decoded, 10 are copied and the last 6 stay zero; if 20
    // were decoded, 16 are copied.
    const size_t copied = std::min(size, data.bytes.size());
    // With nothing decoded the source pointer may be null, which memcpy must not be given even for
    // a length of zero.
    if (copied > 0) {
        std::memcpy(pixels.get(), data.bytes.data(), copied);
    }
    TextureResource* made =
        cache->CreateTextureFromPixels(texture.width, texture.height, format, std::move(pixels));
    // The loader gets the result of ShareTexture before the node is passed the plain pointer.
    loader.KeepTexture(cache->ShareTexture(made));
    node.SetValue(made);
}
