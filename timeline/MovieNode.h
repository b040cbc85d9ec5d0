#pragma once

#include "graph/Node.h"
#include "graph/TypedSlot.h"

class RenderTargets;

// The timeline of a document: clips on eight tracks, each track sorted by start time and rebuilt
// whenever a clip is connected, released or changes a value. It owns the one record of global
// values through which everything it renders reads the globals; the record persists from frame
// to frame.
class MovieNode : public Node {
public:
    // One frame at `time` in beats: on each track from 0 to 7 the first clip whose window holds
    // the time draws, then post-processing finishes the frame on the window's framebuffer (before
    // an "After postprocess" clip, which then draws straight to the screen). A time outside every
    // clip clears the screen to black.
    void Render(RenderTargets& targets, float time);
    // The latest end (start + length) over all clips; 0 without clips.
    float GetLength();
};
