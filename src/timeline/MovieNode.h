#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graph/Node.h"
#include "graph/TypedSlot.h"
#include "shaders/GlobalValues.h"
#include "timeline/ClipNode.h"

class RenderTargets;

// The timeline of a document: clips on eight tracks, each track sorted by start time. A clip
// connected or released, a value of a clip changed, or any change to the shape of the graph
// marks the tracks out of date; they are rebuilt once, when next read, so that loading n clips
// costs n log n rather than a rebuild per clip. It owns the one record of global values through
// which everything it renders reads the globals; the record persists from frame to frame.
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
    // Track `index` (0..7), sorted by start time.
    const Track& GetTrack(int index) const;
    GlobalValues& GetValues() { return values; }

    // Marks the tracks out of date when what "clips" holds, or a value of a clip, changes.
    void OnMessage(const NodeMessage& message) override;

    TypedSlot<ClipNode>& Clips() { return clips; }

private:
    // Rebuilds the tracks when they are out of date: marked so, or the graph's shape moved (a
    // clip slot connected to another node, or a ghost feeding one rebuilt, sends the movie
    // nothing).
    void UpdateTracks() const;
    void MarkTracksStale();

    TypedSlot<ClipNode> clips;
    // Read through UpdateTracks only: out of date between a change and the next read.
    mutable std::array<Track, ClipNode::kTrackCount> tracks;
    mutable bool tracksStale = true;
    mutable uint64_t shapeSeen = 0;  // Node::ShapeChanges and SlotChanges at the last rebuild
    mutable uint64_t slotsSeen = 0;
    GlobalValues values;
};
