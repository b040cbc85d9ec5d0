#include "gl/TextureResource.h"

#include "gl/OpenGLAPI.h"

TextureResource::~TextureResource() {
    // Without the OpenGL layer the context is gone, and the texture with it.
    if (OpenGLAPI* gl = OpenGLAPI::TryGet(); gl != nullptr && name != 0) {
        gl->DeleteTexture(name);
    }
}
