#pragma once

#include <memory>

class MovieNode;
class PostProcessor;
class RenderTargets;

// What the movies draw with: the post-processor and the render targets at the window's size.
// The one place where the player calls into the movie and the render pipeline. Made after the
// stub library is filled, since the post-processor's passes take their stubs from it; goes
// before it.
class Stage {
public:
    Stage(int width, int height);
    // The render targets give their textures back to the cache, then the post-processor goes.
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Draws one frame of `movie` at `beats` into the window's back buffer.
    void Render(MovieNode& movie, float beats);

private:
    std::unique_ptr<PostProcessor> postProcessor;
    std::unique_ptr<RenderTargets> targets;
};
