// The "Texture" payload of documents, read onto the GPU; here because it needs this program's
// OpenGL context.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "document/JSONDeserializer.h"
#include "gl/TextureResource.h"
#include "graph/ValueNode.h"

namespace {

// Packs three bytes at a time into 24 bits and cuts them into four 6-bit indexes, high bits first,
// so {1, 2, 3} becomes 0x010203 and then "AQID". An empty input gives an empty string.
std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        const size_t count = std::min<size_t>(3, bytes.size() - i);
        // Bytes the last group lacks stay zero bits in `group`, so no read goes past the end of
        // `bytes`.
        if (count > 1) {
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        }
        if (count > 2) {
            group |= bytes[i + 2];
        }
        for (size_t k = 0; k < 4; ++k) {
            // `count` bytes fill `count` + 1 characters and "=" pads the rest: a last group of {7,
            // 8} gives "Bwg=", one of a single byte two characters and "==".
            text += k <= count ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return text;
}

// The raw bytes of the values in the machine's own byte order, which is also how OpenGL returns
// shorts and floats. Callers name T, so that a list such as {0.5f, -2, 3.25f} may mix literal
// types.
template <typename T>
std::vector<uint8_t> BytesOf(std::initializer_list<T> values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// A document of one "Texture" entry with id 1 and the given payload members.
std::string TextureDocument(const std::string& members) {
    // The members go in as raw text, so a test can leave one out or give it the wrong JSON type.
    // The id must stay 1, because TextureOf looks the node up by it.
    return R"({"nodes": [{"node": "Texture", "id": 1, )" + members + "}]}";
}

// Nothing is escaped: a backslash and an "n" inside `base64` reach the JSON parser as an escape
// and become a line break there.
std::string Members(int width, int height, const std::string& type, const std::string& base64) {
    return "\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
           ", \"type\": \"" + type + "\", \"base64\": \"" + base64 + "\"";
}

// Null both when the document made no texture node with id 1 and when that node holds a null
// pointer. The caller does not own the result through it; the tests give the texture back with
// DestroyTexture.
TextureResource* TextureOf(const JSONDeserializer& loader) {
    auto node = std::dynamic_pointer_cast<StaticValueNode<ValueType::Texture>>(loader.FindNode(1));
    return node ? *node->GetValue() : nullptr;
}

// The whole of level 0: OpenGL writes nothing into a smaller buffer.
std::vector<uint8_t> ReadTexture(const TextureResource& texture, GLenum format, GLenum type,
                                 size_t bytes) {
    std::vector<uint8_t> pixels(bytes, 0);
    // With the default alignment of 4, the two-byte rows of a 2 x 2 GL_RED read would be padded,
    // and the four-byte buffer would be too small.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture.name, 0, format, type, static_cast<GLsizei>(bytes), pixels.data());
    return pixels;
}

// Gives "" when no Error was logged, in which a search for a non-empty message fails as it should.
std::string FirstError(const LogCapture& log) {
    for (const LogCapture::Line& line : log.Lines()) {
        if (line.level == LogLevel::Error) {
            return line.utf8;
        }
    }
    return "";
}

using TexturePayloadTest = GLTest;

// Two pixels per format, stored blue first; read back red first, so red and blue trade places.
TEST_F(TexturePayloadTest, EachTypeArrivesChannelCorrect) {
    struct Case {
        const char* type;
        TextureFormat format;
        std::vector<uint8_t> stored;  // B, G, R, A per pixel
        GLenum readType;
        std::vector<uint8_t> readBack;  // R, G, B, A per pixel
    };
    // Half floats with exact values, so the floats read back can be compared bit for bit: 0x3A00
    // has exponent 14 - 15 = -1 and fraction 512/1024, which is 1.5 / 2 = 0.75.
    const uint16_t quarter = 0x3400, half = 0x3800, threeQuarters = 0x3A00, one = 0x3C00;
    // `stored` and `readBack` differ in size for RGBA16F, where 16 bytes of halves are read as 32
    // bytes of floats. The values -2 and 3.25 would not survive a clamp to 0..1.
    const Case cases[] = {
        {"RGBA8", TextureFormat::RGBA8, BytesOf<uint8_t>({1, 2, 3, 4, 250, 251, 252, 253}),
         GL_UNSIGNED_BYTE, BytesOf<uint8_t>({3, 2, 1, 4, 252, 251, 250, 253})},
        {"RGBA16", TextureFormat::RGBA16,
         BytesOf<uint16_t>({100, 200, 300, 400, 65535, 600, 700, 800}), GL_UNSIGNED_SHORT,
         BytesOf<uint16_t>({300, 200, 100, 400, 700, 600, 65535, 800})},
        {"RGBA16F", TextureFormat::RGBA16F,
         BytesOf<uint16_t>({quarter, half, threeQuarters, one, one, quarter, half, one}), GL_FLOAT,
         BytesOf<float>({0.75f, 0.5f, 0.25f, 1, 0.5f, 0.25f, 1, 1})},
        {"RGBA32F", TextureFormat::RGBA32F, BytesOf<float>({0.5f, -2, 3.25f, 1, 7, 8, 9, 10}),
         GL_FLOAT, BytesOf<float>({3.25f, -2, 0.5f, 1, 9, 8, 7, 10})},
    };
    for (const Case& test : cases) {
        LogCapture log;
        // Counted afresh for each case, so the check below concerns this document alone.
        const size_t before = cache().GetTextureCount();
        JSONDeserializer loader(
            TextureDocument(Members(2, 1, test.type, EncodeBase64(test.stored))));
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << test.type << "\n" << log.Dump();
        TextureResource* texture = TextureOf(loader);
        ASSERT_NE(texture, nullptr) << test.type;
        EXPECT_EQ(cache().GetTextureCount(), before + 1);
        EXPECT_EQ(texture->format, test.format);
        EXPECT_EQ(texture->width, 2);
        EXPECT_EQ(texture->height, 1);
        EXPECT_FALSE(texture->multisample);
        // Stops the test here on a mismatch, since the next checks read `byteSize` bytes from
        // `pixels`.
        ASSERT_EQ(texture->byteSize, static_cast<int32_t>(test.stored.size())) << test.type;
        ASSERT_NE(texture->pixels, nullptr);
        // The copy in main memory keeps the payload's blue-first order; only the read from OpenGL
        // below shows the channels exchanged.
        EXPECT_EQ(
            std::vector<uint8_t>(texture->pixels.get(), texture->pixels.get() + texture->byteSize),
            test.stored)
            << test.type;
        EXPECT_EQ(ReadTexture(*texture, GL_RGBA, test.readType, test.readBack.size()),
                  test.readBack)
            << test.type;
        cache().DestroyTexture(texture);
    }
}

// A 2 x 2 texture: rows bottom first, pixels left to right.
TEST_F(TexturePayloadTest, RowsArriveBottomFirst) {
    // Red is the third byte of each pixel, so the four pixels are told apart by 10, 20, 30 and 40
    // when GL_RED alone is read.
    const std::vector<uint8_t> stored = {0, 0, 10, 255, 0, 0, 20, 255,
                                         0, 0, 30, 255, 0, 0, 40, 255};
    JSONDeserializer loader(TextureDocument(Members(2, 2, "RGBA8", EncodeBase64(stored))));
    TextureResource* texture = TextureOf(loader);
    ASSERT_NE(texture, nullptr);
    const auto pixels = ReadTexture(*texture, GL_RED, GL_UNSIGNED_BYTE, 4);
    // OpenGL returns the bottom row first, so the payload's first row, 10 and 20, is the bottom
    // one: no flip on the way.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{10, 20, 30, 40}));
    GLint minFilter = 0, wrap = 0;
    glGetTextureParameteriv(texture->name, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTextureParameteriv(texture->name, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(wrap, GL_REPEAT);
    cache().DestroyTexture(texture);
}

// Each case breaks one thing in the payload and checks the log, whether a texture exists and, if
// so, its first pixel. Unusable members or sizes make nothing, missing pixel data still makes a
// texture, and an unknown type gives a placeholder.
TEST_F(TexturePayloadTest, BadPayloadsAreReportedWithOneLine) {
    enum class Outcome { None, Made, Placeholder };
    struct Case {
        std::string name;
        std::string members;
        Outcome outcome;
        // Matched as a part of that line; not looked at when `errors` is 0.
        std::string message;            // in the first Error line
        std::vector<uint8_t> readBack;  // R, G, B, A of the first pixel when a texture is made
        // The exact number of Error lines; the unknown type logs two, of which only the first is
        // compared.
        size_t errors;
    };
    // Eight bytes, encoded as "AQIDBAUGBwg=": exactly two RGBA8 pixels.
    const std::string twoPixels = EncodeBase64({1, 2, 3, 4, 5, 6, 7, 8});
    // The sizes sit at chosen edges. 32768 x 32768 x 4 is 2^32 bytes, which 32 bits cannot hold,
    // and 2147483647 x 2 pixels overflows an int before bytes are counted. 4096 x 1024 x 16 is
    // exactly 67108864, so row 1025 is the first too many. 1 x 2^20 RGBA8 pixels take only 4 MiB
    // and must fail on the driver's limit instead. "AQID" decodes to 1, 2, 3 as blue, green, red,
    // hence {3, 2, 1, 0} with a zero alpha.
    const Case cases[] = {
        {"width missing",
         R"("height": 1, "type": "RGBA8", "base64": ")" + twoPixels + "\"",
         Outcome::None,
         "Entry 0 (id 1): \"width\" is missing.",
         {},
         1},
        {"width not an integer",
         R"("width": 1.5, "height": 1, "type": "RGBA8", "base64": ")" + twoPixels + "\"",
         Outcome::None,
         "\"width\" is not an integer.",
         {},
         1},
        {"type not a string",
         R"("width": 2, "height": 1, "type": 0, "base64": ")" + twoPixels + "\"",
         Outcome::None,
         "\"type\" is not a string.",
         {},
         1},
        {"base64 missing",
         R"("width": 2, "height": 1, "type": "RGBA8")",
         Outcome::None,
         "\"base64\" is missing.",
         {},
         1},
        {"zero width",
         Members(0, 1, "RGBA8", twoPixels),
         Outcome::None,
         "Entry 0 (id 1): the texture is 0 x 1 pixels; it is not made.",
         {},
         1},
        {"negative height",
         Members(2, -1, "RGBA8", twoPixels),
         Outcome::None,
         "the texture is 2 x -1 pixels",
         {},
         1},
        {"bytes overflow",
         Members(32768, 32768, "RGBA8", twoPixels),
         Outcome::None,
         "a texture of 32768 x 32768 pixels of type RGBA8 is larger than the 67108864 bytes "
         "accepted",
         {},
         1},
        {"one row past the largest accepted",
         Members(4096, 1025, "RGBA32F", twoPixels),
         Outcome::None,
         "a texture of 4096 x 1025 pixels of type RGBA32F is larger than the 67108864 bytes",
         {},
         1},
        {"pixels overflow",
         Members(2147483647, 2, "RGBA8", twoPixels),
         Outcome::None,
         "is larger than the 67108864 bytes accepted",
         {},
         1},
        {"beyond the driver",
         Members(1, 1 << 20, "RGBA8", twoPixels),
         Outcome::None,
         "beyond the",
         {},
         1},
        {"short data",
         Members(2, 1, "RGBA8", "AQID"),
         Outcome::Made,
         "Entry 0 (id 1): \"base64\" holds 3 of the 8 bytes of the pixels; the rest is zero.",
         {3, 2, 1, 0},
         1},
        {"character outside the alphabet",
         Members(2, 1, "RGBA8", "AQID*AQIDBA"),
         Outcome::Made,
         "\"base64\" has a character outside the base64 alphabet at offset 4; decoding stopped "
         "there after 3 of the 8 bytes",
         {3, 2, 1, 0},
         1},
        {"no data",
         Members(1, 1, "RGBA32F", ""),
         Outcome::Made,
         "holds 0 of the 16 bytes",
         {0, 0, 0, 0},
         1},
        {"unknown type",
         Members(2, 1, "RGB8", twoPixels),
         Outcome::Placeholder,
         "[JSONDeserializer::DeserializeTextureNode():203]: Unknown texture type: RGB8",
         {255, 0, 255, 255},
         2},
        // Not faults: the pixels are complete before what stops the decoding.
        {"text after the pixels",
         Members(2, 1, "RGBA8", twoPixels + "\\n AAAA"),
         Outcome::Made,
         "",
         {3, 2, 1, 4},
         0},
        {"more data than pixels",
         Members(1, 1, "RGBA8", twoPixels),
         Outcome::Made,
         "",
         {3, 2, 1, 4},
         0},
    };
    for (const Case& test : cases) {
        LogCapture log;
        const size_t before = cache().GetTextureCount();
        JSONDeserializer loader(TextureDocument(test.members));
        EXPECT_EQ(log.Count(LogLevel::Error), test.errors) << test.name << "\n" << log.Dump();
        if (test.errors > 0) {
            EXPECT_NE(FirstError(log).find(test.message), std::string::npos) << test.name << "\n"
                                                                             << log.Dump();
        }
        TextureResource* texture = TextureOf(loader);
        if (test.outcome == Outcome::None) {
            EXPECT_EQ(texture, nullptr) << test.name;
            // A refused payload must leave no texture behind in the cache either.
            EXPECT_EQ(cache().GetTextureCount(), before) << test.name;
            // The checks that follow dereference the texture.
            continue;
        }
        ASSERT_NE(texture, nullptr) << test.name;
        // The buffer is sized from the texture's own width and height, since it must hold the
        // whole level. OpenGL converts each format to four bytes per pixel, RGBA32F included.
        const auto pixels = ReadTexture(*texture, GL_RGBA, GL_UNSIGNED_BYTE,
                                        4 * static_cast<size_t>(texture->width * texture->height));
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), test.readBack)
            << test.name;
        if (test.outcome == Outcome::Placeholder) {
            // A placeholder has no real format, so its byte size is not worked out by
            // BytesPerPixel as below.
            EXPECT_EQ(static_cast<int32_t>(texture->format), -1);
            EXPECT_EQ(texture->byteSize, 0);
        } else {
            // The size is the full one even when data ran short: "short data" has 2 x 1 x 4 = 8
            // bytes, though 3 arrived.
            EXPECT_EQ(texture->byteSize,
                      texture->width * texture->height * BytesPerPixel(texture->format));
        }
        cache().DestroyTexture(texture);
    }
}

}  // namespace
