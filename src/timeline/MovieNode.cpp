#include "timeline/MovieNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/Limits.h"
#include "core/Logger.h"
#include "gl/OpenGLAPI.h"
#include "graph/NodeRegistry.h"
#include "render/PostProcessor.h"
#include "render/RenderTargets.h"

namespace {

const SlotName clipsName = MakeSlotName("clips");

LUMO_NODE_CLASS(MovieNode, "Movie");

// Start times in ascending order, NaN after every number: a strict weak order whatever a
// document holds, so sorting stays defined. A clip that starts at NaN never draws.
bool StartsBefore(float a, float b) {
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

void SortByStartTime(MovieNode::Track& track) {
    std::vector<std::pair<float, std::shared_ptr<ClipNode>>> keyed;
    keyed.reserve(track.size());
    for (std::shared_ptr<ClipNode>& clip : track) {
        keyed.emplace_back(clip->GetStartTime(), std::move(clip));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return StartsBefore(a.first, b.first); });
    track.clear();
    for (auto& entry : keyed) {
        track.push_back(std::move(entry.second));
    }
}

}  // namespace

MovieNode::MovieNode() : clips(this, clipsName, kInputSlot | SlotFlags::Multi) {
    // What changes a clip's start, length or track reaches the movie as a value or a change of
    // its own list; connections further up are seen in the graph's shape. Hearing no more keeps
    // news of the scenes' drawables from travelling through the clips at all.
    HearOnly<MovieNode>(Hearing::Value | Hearing::OwnConnections);
    static_assert(std::is_trivially_copyable_v<GlobalValues>);
    // Zero-filled, matrices included, until the first frame's binds and scenes write it.
    std::memset(static_cast<void*>(&values), 0, sizeof(values));
}

void MovieNode::Render(RenderTargets& targets, float time) {
    values.gDirectToScreen = 0.0f;
    // A copy: drawing a clip may send messages that rebuild the tracks.
    const std::vector<std::shared_ptr<ClipNode>> picked = PickClips(time);
    if (picked.empty()) {
        targets.BindScreen(values);
        OpenGLAPI::Get().Clear(true, true, 0);
        return;
    }
    bool postProcessed = false;
    for (const std::shared_ptr<ClipNode>& clip : picked) {
        // Post-processing runs once a frame: a second "After postprocess" clip draws onto the
        // screen as well, without compositing over what the first one drew there.
        if (clip->IsAfterPostprocess() && !postProcessed) {
            PostProcessor::Get().PostProcess(targets, values);
            values.gDirectToScreen = 1.0f;
            postProcessed = true;
        }
        clip->Render(targets, values, time - clip->GetStartTime());
    }
    if (!postProcessed) {
        PostProcessor::Get().PostProcess(targets, values);
    }
}

std::vector<std::shared_ptr<ClipNode>> MovieNode::PickClips(float time) const {
    UpdateTracks();
    std::vector<std::shared_ptr<ClipNode>> picked;
    for (const Track& track : tracks) {
        // By place, with the clip held: reading a value evaluates what feeds it, and news that
        // arrives meanwhile empties the tracks.
        for (size_t i = 0; i < track.size(); ++i) {
            const std::shared_ptr<ClipNode> clip = track[i];
            const float start = clip->GetStartTime();
            if (start > time) {
                break;
            }
            if (start <= time && time < start + clip->GetLength()) {
                picked.push_back(clip);
                break;
            }
        }
    }
    return picked;
}

const MovieNode::Track& MovieNode::GetTrack(int index) const {
    UpdateTracks();
    return tracks[index];
}

float MovieNode::GetLength() {
    UpdateTracks();
    bool found = false;
    float length = 0.0f;
    for (const Track& track : tracks) {
        for (size_t i = 0; i < track.size(); ++i) {  // by place, as in PickClips
            const std::shared_ptr<ClipNode> clip = track[i];
            const float end = clip->GetStartTime() + clip->GetLength();
            if (std::isnan(end)) {
                continue;
            }
            length = found ? std::max(length, end) : end;
            found = true;
        }
    }
    return length;
}

void MovieNode::OnMessage(const NodeMessage& message) {
    if (message.slot != &clips) {
        return;
    }
    switch (message.type) {
        case MessageType::SlotConnectionChanged:
        case MessageType::ValueChanged:
        // A clip whose slot was connected to another node: its start, length or track may
        // differ without any ValueChanged.
        case MessageType::UpstreamConnectionChanged:
            MarkTracksStale();
            break;
        // SceneTimeChanged would tell observers the movie time of a scene's new time; the player
        // registers none.
        default:
            break;
    }
}

void MovieNode::MarkTracksStale() {
    if (tracksStale) {
        return;
    }
    tracksStale = true;
    // Released now rather than at the next read: the movie does not keep clips alive that it
    // no longer holds.
    for (Track& track : tracks) {
        track.clear();
    }
}

void MovieNode::UpdateTracks() const {
    if (!tracksStale && shapeSeen == Node::ShapeChanges() && slotsSeen == Node::SlotChanges()) {
        return;
    }
    // Taken first: reading a clip's values evaluates what feeds them, and whatever that changes
    // is seen at the next read.
    tracksStale = false;
    shapeSeen = Node::ShapeChanges();
    slotsSeen = Node::SlotChanges();
    for (Track& track : tracks) {
        track.clear();
    }
    const std::vector<NodePtr>& held = clips.GetNodes();
    if (held.size() > static_cast<size_t>(Limits::kClips)) {
        Log(LogLevel::Error, LOG_PREFIX,
            "The movie holds %zu clips, more than the %d accepted; only the first %d are shown.",
            held.size(), Limits::kClips, Limits::kClips);
    }
    const size_t shown = std::min(held.size(), static_cast<size_t>(Limits::kClips));
    for (size_t i = 0; i < shown; ++i) {
        const NodePtr& node = held[i];
        auto clip = std::dynamic_pointer_cast<ClipNode>(node ? node->Resolve() : nullptr);
        if (clip != nullptr) {
            tracks[clip->GetTrack()].push_back(std::move(clip));
        }
    }
    for (Track& track : tracks) {
        SortByStartTime(track);
    }
}
