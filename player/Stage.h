#pragma once

#include <memory>

class MovieNode;

// What the movies draw with: the post-processor and the render targets at the window's size.
// The one place where the player calls into the movie and the render pipeline. Made after the
// stub library is filled; goes before it.
class Stage {
public:
    Stage(int width, int height);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Draws one frame of `movie` at `beats` into the window's back buffer.
    void Render(MovieNode& movie, float beats);
    // The beat at which `movie` ends.
    static float GetLength(MovieNode& movie);

private:
    int width;
    int height;
};
