#pragma once

#include <array>
#include <memory>
#include <vector>

#include "graph/Node.h"
#include "graph/TypedSlot.h"
#include "shaders/GlobalValues.h"
#include "timeline/ClipNode.h"

class RenderTargets;

// The timeline of a document: clips on eight tracks, each track sorted by start time and rebuilt
// whenever a clip is connected, released or changes a value. It owns the one record of global
// values through which everything it renders reads the globals; the record persists from frame
// to frame.
class MovieNode : public Node {
public:
    using Track = std::vector<std::shared_ptr<ClipNode>>;

    MovieNode();

    // One frame at `time` in beats: on each track from 0 to 7 the first clip whose window holds
    // the time draws, then post-processing finishes the frame on the window's framebuffer (before
    // an "After postprocess" clip, which then draws straight to the screen). A time outside every
    // clip clears the screen to black.
    void Render(RenderTargets& targets, float time);
    // The latest end (start + length) over all clips; 0 without clips. Ends that are NaN count
    // for nothing.
    float GetLength();

    // The clips that draw at `time`, at most one per track, in track order.
    std::vector<std::shared_ptr<ClipNode>> PickClips(float time) const;
    // Track `index` (0..7) as last rebuilt, sorted by start time.
    const Track& GetTrack(int index) const { return tracks[index]; }
    GlobalValues& GetValues() { return values; }

    // Rebuilds the tracks when what "clips" holds, or a value or connection of a clip, changes.
    void OnMessage(const NodeMessage& message) override;

    TypedSlot<ClipNode>& Clips() { return clips; }

private:
    void RebuildTracks();

    TypedSlot<ClipNode> clips;
    std::array<Track, ClipNode::kTrackCount> tracks;
    GlobalValues values;
};
