/*
 * Builds the post-processor and the render targets from the window's size, and draws a frame by
 * handing the targets and the beat to the movie.
 */
#include "player/Stage.h"

#include "render/PostProcessor.h"
#include "render/RenderTargets.h"
#include "timeline/MovieNode.h"

Stage::Stage(int width, int height)
    : postProcessor(std::make_unique<PostProcessor>()),
      targets(std::make_unique<RenderTargets>(
          Vec2{static_cast<float>(width), static_cast<float>(height)})) {}

Stage::~Stage() {
    targets.reset();
    postProcessor.reset();
}

void Stage::Render(MovieNode& movie, float beats) {
    movie.Render(*targets, beats);
}
