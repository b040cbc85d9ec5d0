#include "render/gl/TextureResource.h"

#include "render/gl/OpenGLAPI.h"

TextureResource::~TextureResource() {
    // Without the OpenGL layer the context is gone, and the texture with it.
    if (name != 0 && OpenGLAPI::Get() != nullptr) {
        OpenGLAPI::Get()->DeleteTexture(name);
    }
}
