#include "player/Stage.h"

#include "render/gl/OpenGLAPI.h"
#include "timeline/MovieNode.h"

Stage::Stage(int width, int height) : width(width), height(height) {}

Stage::~Stage() = default;

void Stage::Render(MovieNode&, float) {
    OpenGLAPI& gl = OpenGLAPI::Get();
    gl.BindFrameBuffer(0);
    gl.SetViewport(0, 0, width, height, 0.0f, 1.0f);
    gl.Clear(true, true, 0);
}

float Stage::GetLength(MovieNode&) {
    return 0.0f;
}
