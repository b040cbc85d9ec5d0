/*
 * Wraps OpenGL calls behind a cache of the state last set, so that repeating a setting costs no
 * driver call. Construction loads the entry points, checks the version, reads the driver's limits
 * and brings OpenGL and the cache to one known state. Render state and the framebuffer, texture,
 * vertex and index buffer binds go through Cached with the field that mirrors them; code that
 * changes such state directly must correct the field as well. UseProgram has to come before
 * BindSampler, and BindVertexBuffer before EnableVertexAttribute, because OpenGL applies those
 * calls to whatever is current.
 */
#include "gl/OpenGLAPI.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "core/Logger.h"
#include "gl/ShaderCompileTime.h"
#include "platform/GLLoader.h"

namespace {

GLenum ToGL(PrimitiveType primitive) {
    switch (primitive) {
        case PrimitiveType::Triangles:
            return GL_TRIANGLES;
        case PrimitiveType::Lines:
            return GL_LINES;
        case PrimitiveType::LineStrip:
            return GL_LINE_STRIP;
        // Every value not listed above draws as points.
        default:
            return GL_POINTS;
    }
}

void SetEnabled(GLenum capability, bool enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// A deleted object's name may come back for a new one: a cache entry naming it must then say
// what OpenGL says, which is 0.
void ForgetName(uint32_t& cached, uint32_t name) {
    if (cached == name) {
        cached = 0;
    }
}

}  // namespace

OpenGLAPI::StateCache::StateCache() {
    ForgetBindings();
}

// Marks the bindings as unknown rather than as 0, so the next bind of each kind reaches OpenGL
// whatever its name, even a bind of 0.
void OpenGLAPI::StateCache::ForgetBindings() {
    readFrameBuffer = drawFrameBuffer = frameBuffer = kUnknown;
    arrayBuffer = elementBuffer = kUnknown;
    std::fill(std::begin(textures2D), std::end(textures2D), kUnknown);
    std::fill(std::begin(texturesMultisample), std::end(texturesMultisample), kUnknown);
    activeUnit = kUnknown;
}

OpenGLAPI::OpenGLAPI() {
    // The loader has to run first: it fills in the function pointers and the version flags that
    // the three calls below depend on.
    if (InitializeGLLoader()) {
        CheckVersion();
        ChooseSampleCount();
        QueryMaxTextureSize();
    } else {
        Log(LogLevel::Error, FixedPrefix::kOpenGLAPIOpenGLAPI66, "Cannot initialize OpenGL.");
    }
    ResetState();
}

void OpenGLAPI::CheckVersion() {
    // Holds pointers to the flags, not their values, so each check reads what the loader found.
    static const struct {
        const char* text;
        const GLboolean* supported;
    } kVersions[] = {
        {"1.1", &__GLEW_VERSION_1_1},     {"1.2", &__GLEW_VERSION_1_2},
        {"1.2.1", &__GLEW_VERSION_1_2_1}, {"1.3", &__GLEW_VERSION_1_3},
        {"1.4", &__GLEW_VERSION_1_4},     {"1.5", &__GLEW_VERSION_1_5},
        {"2.0", &__GLEW_VERSION_2_0},     {"2.1", &__GLEW_VERSION_2_1},
        {"3.0", &__GLEW_VERSION_3_0},     {"3.1", &__GLEW_VERSION_3_1},
        {"3.2", &__GLEW_VERSION_3_2},     {"3.3", &__GLEW_VERSION_3_3},
        {"4.0", &__GLEW_VERSION_4_0},     {"4.1", &__GLEW_VERSION_4_1},
        {"4.2", &__GLEW_VERSION_4_2},     {"4.3", &__GLEW_VERSION_4_3},
        {"4.4", &__GLEW_VERSION_4_4},     {"4.5", &__GLEW_VERSION_4_5},
    };
    const char* highest = nullptr;
    // The table is in rising order, so the last supported entry wins. A 4.6 driver is reported as
    // 4.5, where the table ends.
    for (const auto& version : kVersions) {
        if (*version.supported) {
            highest = version.text;
        }
    }
    if (highest != nullptr) {
        Log(LogLevel::Info, FixedPrefix::kOpenGLAPIOpenGLAPI75, "OpenGL version %s found.",
            highest);
    } else {
        Log(LogLevel::Error, FixedPrefix::kOpenGLAPIOpenGLAPI74, "OpenGL not found at all.");
    }
    if (!GLEW_VERSION_4_3) {
        Log(LogLevel::Error, FixedPrefix::kOpenGLAPIOpenGLAPI78,
            "Sorry, OpenGL 4.3 needed at least.");
    }
}

// A multisample texture with more samples than the driver allows is never complete, and a
// framebuffer needs the same count on every attachment: one count for colour and depth alike.
void OpenGLAPI::ChooseSampleCount() {
    GLint colorSamples = 0, depthSamples = 0;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colorSamples);
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depthSamples);
    // With 8 colour and 4 depth samples allowed, the count is at most 4. The outer max keeps it at
    // 1 or more even if a query leaves its 0 in place.
    sampleCount = std::max(1, std::min({kRequestedSamples, colorSamples, depthSamples}));
}

void OpenGLAPI::QueryMaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    maxTextureSize = size;
}

// Brings OpenGL and the cache together without reading anything back. Each field is first given a
// value that differs from the one about to be set, so Cached cannot skip the call: depthTest
// becomes true just so that SetDepthTest(false) really disables the test. The depth mask has no
// cache field and is set directly.
void OpenGLAPI::ResetState() {
    cache.cullMode = static_cast<CullMode>(kUnknown);
    SetCullMode(CullMode::None);
    cache.blendMode = static_cast<BlendMode>(kUnknown);
    // SetBlendMode goes through SetBlendEnabled, which has a cache of its own; without this line
    // the inner call could be skipped although the outer one runs.
    cache.blendEnabled = true;
    SetBlendMode(BlendMode::None);
    cache.depthTest = true;
    SetDepthTest(false);
    cache.clearColor = kUnknown;
    SetClearColor(0);
    glDepthMask(GL_TRUE);
    cache.ForgetBindings();
}

void OpenGLAPI::SetDepthTest(bool enabled) {
    Cached(cache.depthTest, enabled, [enabled] { SetEnabled(GL_DEPTH_TEST, enabled); });
}

void OpenGLAPI::SetCullMode(CullMode mode) {
    Cached(cache.cullMode, mode, [mode] {
        switch (mode) {
            case CullMode::Front:
                glEnable(GL_CULL_FACE);
                glCullFace(GL_FRONT);
                break;
            case CullMode::Back:
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
                break;
            // The face chosen earlier stays set in OpenGL but has no effect while culling is off,
            // and both other cases set it anew.
            case CullMode::None:
                glDisable(GL_CULL_FACE);
                break;
        }
    });
}

// Two caches are nested here: going from Additive to Alpha changes the blend function, while
// SetBlendEnabled sees true again and makes no call. None leaves the old function in place, which
// is harmless because both blending modes set their own.
void OpenGLAPI::SetBlendMode(BlendMode mode) {
    Cached(cache.blendMode, mode, [this, mode] {
        switch (mode) {
            case BlendMode::None:
                SetBlendEnabled(false);
                break;
            case BlendMode::Additive:
                SetBlendEnabled(true);
                glBlendFunc(GL_ONE, GL_ONE);
                break;
            case BlendMode::Alpha:
                SetBlendEnabled(true);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                break;
        }
    });
}

void OpenGLAPI::SetBlendEnabled(bool enabled) {
    Cached(cache.blendEnabled, enabled, [enabled] { SetEnabled(GL_BLEND, enabled); });
}

// Needs no comparison of its own, as each setter skips a value that is already set.
void OpenGLAPI::ApplyRenderState(const RenderState& state) {
    SetDepthTest(state.depthTest);
    SetCullMode(state.cullMode);
    SetBlendMode(state.blendMode);
}

void OpenGLAPI::SetClearColor(uint32_t rgb) {
    // The colour is 0xRRGGBB and the top byte is masked off, so colours that differ only there
    // count as equal. For example 0xFF8000 gives red 1.0, green 128 / 255 = 0.502 and blue 0.0;
    // alpha is always 1.
    Cached(cache.clearColor, rgb & 0x00FFFFFFu, [rgb] {
        glClearColor(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
    });
}

void OpenGLAPI::Clear(bool color, bool depth, uint32_t rgb) {
    SetClearColor(rgb);
    // glClear ignores the viewport: the whole bound draw framebuffer is cleared, unless a scissor
    // test limits it.
    glClear((color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0));
}

// The two planes are window depths, which OpenGL clamps to 0..1, not camera distances. Nothing
// here is cached, so each call reaches the driver.
void OpenGLAPI::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearPlane,
                            float farPlane) {
    glViewport(x, y, width, height);
    glDepthRange(nearPlane, farPlane);
}

// A texture name of 0 leaves that attachment out, and colorTexture1 counts only together with
// colorTexture0. With `multisample`, the textures given must all be multisample ones, since one
// target serves every attachment. The new framebuffer stays bound on return.
uint32_t OpenGLAPI::CreateFrameBuffer(uint32_t depthTexture, uint32_t colorTexture0,
                                      uint32_t colorTexture1, bool multisample) {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    BindFrameBuffer(name);
    const GLenum target = multisample ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    if (depthTexture != 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, target, depthTexture, 0);
    }
    if (colorTexture0 != 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, colorTexture0, 0);
        const GLenum drawBuffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        // A new framebuffer writes to colour attachment 0 alone, so a second shader output would
        // be lost without naming both attachments here.
        if (colorTexture1 != 0) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, target, colorTexture1, 0);
            glDrawBuffers(2, drawBuffers);
        } else {
            glDrawBuffers(1, drawBuffers);
        }
        glReadBuffer(GL_COLOR_ATTACHMENT0);  // BindFrameBuffer bound it for reading as well
    }
    // An incomplete framebuffer is only logged; its name is returned all the same.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log(LogLevel::Error, FixedPrefix::kOpenGLAPICreateFrameBuffer914,
            "Framebuffer incomplete, status: 0x%x\n", status);
    }
    return name;
}

// Binding GL_FRAMEBUFFER binds the read and the draw framebuffer, and a blit binds them apart:
// the three caches follow what OpenGL does, so that no bind is skipped that was needed.
void OpenGLAPI::BindFrameBuffer(uint32_t name) {
    Cached(cache.frameBuffer, name, [name] { glBindFramebuffer(GL_FRAMEBUFFER, name); });
    cache.readFrameBuffer = cache.drawFrameBuffer = name;
}

void OpenGLAPI::BlitFrameBuffer(uint32_t read, uint32_t draw, int32_t srcX0, int32_t srcY0,
                                int32_t srcX1, int32_t srcY1, int32_t dstX0, int32_t dstY0,
                                int32_t dstX1, int32_t dstY1) {
    Cached(cache.readFrameBuffer, read, [read] { glBindFramebuffer(GL_READ_FRAMEBUFFER, read); });
    Cached(cache.drawFrameBuffer, draw, [draw] { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw); });
    // The combined field is valid only while both bindings agree. After a blit from 3 to 0 it is
    // unknown, so the next BindFrameBuffer(0) is issued and moves the read binding back as well.
    cache.frameBuffer = read == draw ? read : kUnknown;
    // Copies colour only, never depth. Linear filtering matters when the two rectangles differ in
    // size; OpenGL allows no such scaling from a multisample source.
    glBlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
}

// OpenGL puts a deleted framebuffer's bindings back to 0, for reading and drawing separately, so
// the fields are checked one by one. An unknown combined field stays unknown, which costs at most
// one extra bind.
void OpenGLAPI::DeleteFrameBuffer(uint32_t name) {
    glDeleteFramebuffers(1, &name);
    ForgetName(cache.frameBuffer, name);
    ForgetName(cache.readFrameBuffer, name);
    ForgetName(cache.drawFrameBuffer, name);
}

uint32_t OpenGLAPI::CreateTexture(int32_t width, int32_t height, TextureFormat format,
                                  bool multisample, bool repeat, bool mipmaps) {
    const TextureFormatInfo* info = FindTextureFormat(format);
    if (info == nullptr) {
        Log(LogLevel::Error, LOG_PREFIX,
            "Unknown texture format %d; a magenta placeholder stands in.",
            static_cast<int>(format));
        return CreatePlaceholderTexture();
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    // Creation works on unit 0, so the bindings of the other units stay as they were.
    SelectUnit(0);

    // Multisample textures have no filter or wrap settings, and OpenGL rejects attempts to set
    // them, so this path ends before those calls. It also binds directly instead of through
    // BindTexture, which is why the cache is corrected by hand.
    if (multisample) {
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, name);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, sampleCount,
                                static_cast<GLenum>(info->internalFormat), width, height, GL_FALSE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        cache.texturesMultisample[0] = 0;  // what the unbind left on unit 0
        return name;
    }

    BindTexture(GL_TEXTURE_2D, name);
    if (format == TextureFormat::Depth32F) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else if (mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, kAnisotropy);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        // OpenGL's default minifying filter expects mipmaps, and a texture without them would be
        // incomplete; a plain filter has to be set here.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // A null pointer reserves storage with undefined contents, to be rendered to or filled by
    // UploadTexture.
    glTexImage2D(GL_TEXTURE_2D, 0, info->internalFormat, width, height, 0, info->uploadFormat,
                 info->uploadType, nullptr);
    if (mipmaps) {
        // Allocates the smaller levels so the texture is complete from the start; UploadTexture
        // builds them again from the real pixels.
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    return name;
}

// The usual mark of a missing texture, so that a bad format shows on screen.
uint32_t OpenGLAPI::CreatePlaceholderTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    SelectUnit(0);
    BindTexture(GL_TEXTURE_2D, name);
    // The single texel has no mipmaps, so the filter must not ask for any.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const uint8_t magenta[4] = {255, 0, 255, 255};  // blue, green, red, alpha
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, magenta);
    return name;
}

// Specifies the whole image again, so the size may differ from the one given to CreateTexture. The
// smaller levels are rebuilt from the new pixels on every upload.
void OpenGLAPI::UploadTexture(uint32_t texture, int32_t width, int32_t height, TextureFormat format,
                              const void* pixels) {
    const TextureFormatInfo* info = FindTextureFormat(format);
    if (info == nullptr) {
        return;  // CreateTexture made a placeholder and reported it
    }
    // Binds on whichever unit is active, replacing the texture there; no unit is selected first.
    BindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, info->internalFormat, width, height, 0, info->uploadFormat,
                 info->uploadType, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
}

// Makes a shadow sampler return the result of a comparison instead of the stored depth: with
// GL_LEQUAL, a reference of 0.4 against a stored 0.5 passes and gives 1. Linear filtering replaces
// the nearest filtering CreateTexture gives depth textures, so that results of neighbouring texels
// can be blended.
void OpenGLAPI::SetDepthComparison(uint32_t texture) {
    SelectUnit(0);
    BindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void OpenGLAPI::DeleteTexture(uint32_t name) {
    glDeleteTextures(1, &name);
    // One texture may be bound on several units, and deleting it unbinds it from all of them, so
    // the whole cache is searched.
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        ForgetName(cache.textures2D[unit], name);
        ForgetName(cache.texturesMultisample[unit], name);
    }
}

void OpenGLAPI::SelectUnit(uint32_t unit) {
    Cached(cache.activeUnit, unit, [unit] { glActiveTexture(GL_TEXTURE0 + unit); });
}

// Binds on the active unit, and each unit has a separate cache entry per target. Any target other
// than GL_TEXTURE_2D is taken as multisample.
void OpenGLAPI::BindTexture(uint32_t target, uint32_t name) {
    // After ForgetBindings the active unit is not known, and without it there is no telling which
    // cache entry to use.
    if (cache.activeUnit == kUnknown) {
        SelectUnit(0);
    }
    // Units past the end of the cache arrays have no entry to compare with, so they are bound
    // every time.
    if (cache.activeUnit >= static_cast<uint32_t>(kTextureUnits)) {
        glBindTexture(target, name);
        return;
    }
    uint32_t* units = target == GL_TEXTURE_2D ? cache.textures2D : cache.texturesMultisample;
    Cached(units[cache.activeUnit], name, [target, name] { glBindTexture(target, name); });
}

// `cached` must be the field that mirrors `target`. The index buffer binding belongs to the
// current vertex array object, so its field holds only while that object stays bound.
void OpenGLAPI::BindBuffer(uint32_t target, uint32_t& cached, uint32_t name) {
    Cached(cached, name, [target, name] { glBindBuffer(target, name); });
}

// Reserves storage without contents, which are written later through MapVertexBuffer. The new
// buffer stays bound.
uint32_t OpenGLAPI::CreateVertexBuffer(size_t bytes) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    BindBuffer(GL_ARRAY_BUFFER, cache.arrayBuffer, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    return name;
}

uint32_t OpenGLAPI::CreateIndexBuffer(size_t bytes) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, cache.elementBuffer, name);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    return name;
}

void OpenGLAPI::BindVertexBuffer(uint32_t name) {
    BindBuffer(GL_ARRAY_BUFFER, cache.arrayBuffer, name);
}

// Returns null when OpenGL cannot map the buffer, as with one of size 0. A mapped buffer has to be
// unmapped before it is drawn from.
void* OpenGLAPI::MapVertexBuffer(uint32_t name) {
    BindBuffer(GL_ARRAY_BUFFER, cache.arrayBuffer, name);
    return glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
}

void* OpenGLAPI::MapIndexBuffer(uint32_t name) {
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, cache.elementBuffer, name);
    return glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY);
}

// Unmaps whatever buffer is bound now, not a named one, so no other vertex buffer may be bound
// between the map and this call. The same goes for index buffers below.
void OpenGLAPI::UnmapVertexBuffer() {
    glUnmapBuffer(GL_ARRAY_BUFFER);
}

void OpenGLAPI::UnmapIndexBuffer() {
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
}

// The name is looked up under both targets, because OpenGL does not tie a buffer to the target it
// was made with.
void OpenGLAPI::DeleteBuffer(uint32_t name) {
    glDeleteBuffers(1, &name);
    ForgetName(cache.arrayBuffer, name);
    ForgetName(cache.elementBuffer, name);
}

void OpenGLAPI::EnableVertexAttribute(uint32_t location, ValueType type, size_t offset,
                                      int32_t stride) {
    glEnableVertexAttribArray(location);
    const int32_t components = GetFloatLayout(type).components;
    // glVertexAttribPointer accepts 1 to 4 components per location.
    if (components < 1 || components > 4) {
        Log(LogLevel::Error, FixedPrefix::kOpenGLAPIEnableVertexAttribute997,
            "Unhandled vertex attribute type");
        return;
    }
    // With a buffer bound to GL_ARRAY_BUFFER, the pointer argument is a byte offset into it, hence
    // the cast. OpenGL records that buffer with the attribute, so binding another one later does
    // not redirect it.
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

void OpenGLAPI::DisableVertexAttribute(uint32_t location) {
    glDisableVertexAttribArray(location);
}

void OpenGLAPI::Draw(uint32_t indexBuffer, int32_t count, PrimitiveType primitive,
                     int32_t instances) {
    const GLenum mode = ToGL(primitive);
    if (indexBuffer != 0) {
        BindBuffer(GL_ELEMENT_ARRAY_BUFFER, cache.elementBuffer, indexBuffer);
        // The null pointer is offset 0 in the bound index buffer. `count` is a number of indices
        // here and a number of vertices in the other branch.
        glDrawElementsInstanced(mode, count, GL_UNSIGNED_INT, nullptr, instances);
    } else {
        glDrawArraysInstanced(mode, 0, count, instances);
    }
}

// Compiles both stages, links them and finishes the program, stopping at the first step that
// fails. The result is then null, so callers must test it.
std::shared_ptr<ShaderProgram> OpenGLAPI::CreateShaderFromSource(const char* vertexSource,
                                                                 const char* fragmentSource) {
    // Lives until the function returns, so the failing paths fall within it as well.
    const ShaderCompileTime::Scope timing;
    auto shader = std::make_shared<ShaderProgram>();
    shader->program = glCreateProgram();
    shader->vertexShader = CompileAndAttachShader(shader->program, GL_VERTEX_SHADER, vertexSource);
    if (shader->vertexShader == 0) {
        ReportStageFailure(GL_VERTEX_SHADER);
        return nullptr;  // the record deletes the program
    }
    shader->fragmentShader =
        CompileAndAttachShader(shader->program, GL_FRAGMENT_SHADER, fragmentSource);
    if (shader->fragmentShader == 0) {
        ReportStageFailure(GL_FRAGMENT_SHADER);
        return nullptr;
    }
    if (!LinkProgram(*shader)) {
        return nullptr;
    }
    DumpLinkedShaders(vertexSource, fragmentSource);
    FinishProgram(*shader);
    return shader;
}

// Writes both sources under a name made from their hash, so the same pair always lands in the same
// two files and overwrites them. An empty folder name turns this off. It runs only after a
// successful link.
void OpenGLAPI::DumpLinkedShaders(const char* vertexSource, const char* fragmentSource) const {
    if (dumpFolder.empty()) {
        return;
    }
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over both texts
    for (const char* text : {vertexSource, fragmentSource}) {
        for (const char* c = text; *c != '\0'; ++c) {
            hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
        }
        // Marks the end of each text, so that "ab" with "c" and "a" with "bc" hash differently
        // although their characters run together alike.
        hash = (hash ^ 0xFFu) * 1099511628211ull;
    }
    // 16 hexadecimal digits for 64 bits, plus the terminating zero.
    char name[17];
    std::snprintf(name, sizeof(name), "%016llx", static_cast<unsigned long long>(hash));
    const std::string stem = dumpFolder + "/" + name;
    for (const auto& [extension, text] :
         {std::pair{".vert", vertexSource}, {".frag", fragmentSource}}) {
        const std::string path = stem + extension;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            Log(LogLevel::Error, LOG_PREFIX, "Cannot write %s", path.c_str());
            // Failing to open one file does not stop the other from being written.
            continue;
        }
        std::fputs(text, file);
        std::fclose(file);
    }
}

// `staging` must hold at least blockSize bytes, as the whole block is copied on each call. The
// buffer goes to uniform binding point 0, where the program's block has to look for it.
void OpenGLAPI::UseProgram(const ShaderProgram& program, const void* staging) {
    glUseProgram(program.program);
    glBindBuffer(GL_UNIFORM_BUFFER, program.uniformBuffer);
    // A fresh allocation every draw: the driver never waits for draws still reading the old one.
    glBufferData(GL_UNIFORM_BUFFER, program.blockSize, staging, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, program.uniformBuffer);
}

// UseProgram must have made the sampler's program current, since glUniform1i writes to the current
// program. For unit 3 the texture is bound on GL_TEXTURE0 + 3 and the sampler is set to 3. The
// texture is bound even when the sampler has no location.
void OpenGLAPI::BindSampler(const SamplerUniform& sampler, uint32_t texture, uint32_t unit,
                            bool multisample) {
    SelectUnit(unit);
    BindTexture(multisample ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, texture);
    // A sampler the program does not use has no location; setting one would also be an error
    // when no linked program is current.
    if (sampler.location >= 0) {
        glUniform1i(sampler.location, static_cast<GLint>(unit));
    }
}
