#include "player/Stage.h"

#include "render/PostProcessor.h"
#include "render/RenderTargets.h"
#include "render/gl/OpenGLAPI.h"
#include "shaders/GlobalValues.h"
#include "timeline/MovieNode.h"

Stage::Stage(int width, int height)
    : postProcessor(std::make_unique<PostProcessor>()),
      targets(std::make_unique<RenderTargets>(
          Vec2{static_cast<float>(width), static_cast<float>(height)})) {}

Stage::~Stage() {
    // Explicit resets keep this order even if the members are rearranged.
    targets.reset();
    postProcessor.reset();
}

// Until the movie renders its clips: what a movie without clips draws, a black screen.
void Stage::Render(MovieNode&, float) {
    GlobalValues values{};
    targets->BindScreen(values);
    OpenGLAPI::Get().Clear(true, true, 0);
}

// Until the movie reports its clips: the length of a movie without clips.
float Stage::GetLength(MovieNode&) {
    return 0.0f;
}
