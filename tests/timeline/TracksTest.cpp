// How a movie sorts its clips onto tracks, which clips a time picks and how long the movie is.
// No drawing: the picks are what MovieNode::Render draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "NodeFactory.h"
#include "ProbeNode.h"
#include "graph/ValueNode.h"
#include "timeline/ClipNode.h"
#include "timeline/MovieNode.h"

namespace {

// Checks the movie's bookkeeping of clips without rendering: clips go in with a start, length and
// track, and the tests read back track order, picks and total length. Timeline builds a movie from
// a table of specs and turns its tracks and picks into strings, so an expected layout can be
// compared as one line of text. Later tests change clips already connected and expect the next
// read to show the change. The last ones cover messages passed up from a clip, which nodes the
// movie accepts, slot order and flag values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The track is a float like the other values, so a case can hold fractions, NaN or numbers beyond
// the range of an int.
struct ClipSpec {
    const char* name;
    float start;
    float length;
    float track;
};

// Values go into the default nodes of the slots, which leaves the slots free for a test to connect
// another node later.
std::shared_ptr<ClipNode> MakeClip(const ClipSpec& spec) {
    auto clip = Create<ClipNode>("Clip");
    clip->SetName(spec.name);
    clip->StartTime().GetDefault()->SetValue(spec.start);
    clip->ClipLength().GetDefault()->SetValue(spec.length);
    clip->Track().GetDefault()->SetValue(spec.track);
    return clip;
}

// `clips` keeps the order of the specs however the movie sorts them, so clips[1] is the second
// spec. It also shares ownership, so a clip disconnected from the movie stays alive here.
struct Timeline {
    std::shared_ptr<MovieNode> movie = Create<MovieNode>("Movie");
    std::vector<std::shared_ptr<ClipNode>> clips;

    explicit Timeline(const std::vector<ClipSpec>& specs) {
        for (const ClipSpec& spec : specs) {
            clips.push_back(MakeClip(spec));
            EXPECT_TRUE(movie->Clips().Connect(clips.back()));
        }
    }

    // The names of the clips picked at `time`, in track order, joined by spaces.
    std::string Picks(float time) const { return Names(movie->PickClips(time)); }

    // The names on each track, tracks joined by "|".
    std::string Tracks() const {
        std::string text;
        for (int track = 0; track < ClipNode::kTrackCount; ++track) {
            // The bar goes before each track but the first, so eight tracks give seven bars and
            // empty tracks still show: "a b|c||||||" has clips on tracks 0 and 1 only.
            text += (track > 0 ? "|" : "") + Names(movie->GetTrack(track));
        }
        return text;
    }

    static std::string Names(const std::vector<std::shared_ptr<ClipNode>>& clips) {
        std::string text;
        for (const auto& clip : clips) {
            text += (text.empty() ? "" : " ") + std::string(clip->GetName());
        }
        return text;
    }
};

struct TrackCase {
    float track;
    int32_t expected;
};

// Truncation is toward zero, so 6.999 lands on 6 and -0.5 on 0; above the range 9.7 lands on 7.
// Converting a float that does not fit an int is undefined in C++, so 3.0e9, infinity and NaN need
// handling before the cast.
TEST(Tracks, TrackValuesAreTruncatedAndClampedWithoutOverflow) {
    const TrackCase cases[] = {
        {0.0f, 0},   {2.9f, 2},    {6.999f, 6},  {7.0f, 7},      {9.7f, 7},
        {-0.5f, 0},  {-2.0f, 0},   {kNaN, 0},    {kInfinity, 7}, {-kInfinity, 0},
        {3.0e9f, 7}, {-3.0e9f, 0}, {1.0e38f, 7}, {0.9999f, 0},   {-0.0f, 0},
    };
    for (const TrackCase& c : cases) {
        Timeline timeline({{"a", 0.0f, 1.0f, c.track}});
        EXPECT_EQ(timeline.clips[0]->GetTrack(), c.expected) << c.track;
        // The clip's own answer is not enough: the movie must also have filed it on that track.
        EXPECT_EQ(timeline.movie->GetTrack(c.expected).size(), 1u) << c.track;
    }
}

// `picked` holds the names joined by spaces in track order; an empty string means no clip is
// picked.
struct PickCase {
    const char* what;
    std::vector<ClipSpec> clips;
    float time;
    const char* picked;
};

// A window includes its start and excludes its end. With a over 0 to 4 and b over 4 to 8, time 4
// picks b alone and time 8 picks nothing, so two adjoining clips never both claim a beat.
TEST(Tracks, ATimePicksTheFirstClipWhoseWindowHoldsItOnEachTrack) {
    const PickCase cases[] = {
        {"back to back, at the shared beat", {{"a", 0, 4, 0}, {"b", 4, 4, 0}}, 4.0f, "b"},
        {"back to back, just before", {{"a", 0, 4, 0}, {"b", 4, 4, 0}}, 3.999f, "a"},
        {"back to back, at the start", {{"a", 0, 4, 0}, {"b", 4, 4, 0}}, 0.0f, "a"},
        {"back to back, at the end", {{"a", 0, 4, 0}, {"b", 4, 4, 0}}, 8.0f, ""},
        {"before everything", {{"a", 1, 4, 0}}, 0.5f, ""},
        {"overlap: smaller start wins", {{"late", 2, 6, 0}, {"early", 1, 6, 0}}, 3.0f, "early"},
        {"overlap: the earlier one has ended",
         {{"late", 2, 6, 0}, {"early", 1, 1, 0}},
         3.0f,
         "late"},
        {"one per track, in track order",
         {{"t5", 0, 9, 5}, {"t0", 0, 9, 0}, {"t7", 0, 9, 9.7f}, {"t2", 0, 9, 2}},
         1.0f,
         "t0 t2 t5 t7"},
        {"negative track is track 0", {{"x", 0, 9, -2}, {"y", 0, 9, 1}}, 1.0f, "x y"},
        {"length 0 never draws", {{"a", 1, 0, 0}}, 1.0f, ""},
        {"negative length never draws", {{"a", 1, -3, 0}}, 0.0f, ""},
        {"negative start", {{"a", -4, 5, 0}}, -4.0f, "a"},
        {"NaN start never draws and stops nothing",
         {{"nan", kNaN, 9, 0}, {"a", 0, 9, 0}},
         1.0f,
         "a"},
        {"NaN length never draws", {{"nan", 0, kNaN, 0}, {"a", 0, 9, 0}}, 1.0f, "a"},
        {"endless clip", {{"a", 0, kInfinity, 0}}, 1.0e30f, "a"},
        {"NaN time picks nothing", {{"a", 0, 9, 0}}, kNaN, ""},
    };
    for (const PickCase& c : cases) {
        Timeline timeline(c.clips);
        EXPECT_EQ(timeline.Picks(c.time), c.picked) << c.what;
    }
}

// b and b2 both start at 2 and keep the order they were connected in. NaN compares false with
// everything, so a plain less-than on start times is no valid sort order once a NaN is among them;
// it needs a place of its own, at the end.
TEST(Tracks, EachTrackIsSortedByStartTimeWithNaNLast) {
    Timeline timeline({{"c", 5, 1, 0},
                       {"nan", kNaN, 1, 0},
                       {"a", -1, 1, 0},
                       {"b", 2, 1, 0},
                       {"z", 0, 1, 3},
                       {"b2", 2, 1, 0}});
    EXPECT_EQ(timeline.Tracks(), "a b b2 c nan|||z||||");
}

struct LengthCase {
    const char* what;
    std::vector<ClipSpec> clips;
    float length;
};

// A clip from -5 with length 2 gives -3, so the maximum cannot simply begin at 0. Zero is the
// answer only when no clip has a usable end.
TEST(Tracks, LengthIsTheLatestEnd) {
    const LengthCase cases[] = {
        {"no clips", {}, 0.0f},
        {"the later end wins", {{"a", 2, 3, 0}, {"b", 0, 4, 1}}, 5.0f},
        {"on one track", {{"a", 2, 3, 0}, {"b", 0, 4, 0}}, 5.0f},
        {"ends before 0", {{"a", -5, 2, 0}}, -3.0f},
        {"NaN ends count for nothing",
         {{"a", kNaN, 3, 0}, {"b", 1, kNaN, 2}, {"c", 1, 1, 4}},
         2.0f},
        {"only NaN ends", {{"a", kNaN, 3, 0}}, 0.0f},
        {"endless", {{"a", 0, kInfinity, 0}, {"b", 0, 4, 1}}, kInfinity},
    };
    for (const LengthCase& c : cases) {
        Timeline timeline(c.clips);
        EXPECT_EQ(timeline.movie->GetLength(), c.length) << c.what;
    }
}

// The tracks follow the clips: every way a start, a track or the set of clips can change.
TEST(Tracks, TracksAreRebuiltWhenClipsChange) {
    Timeline timeline({{"a", 0, 4, 0}, {"b", 4, 4, 0}, {"c", 0, 4, 1}});
    ASSERT_EQ(timeline.Tracks(), "a b|c||||||");

    timeline.clips[1]->StartTime().GetDefault()->SetValue(-1.0f);
    EXPECT_EQ(timeline.Tracks(), "b a|c||||||") << "a new default value";

    // c now shares start 0 with a, and follows it because it was connected later.
    timeline.clips[2]->Track().GetDefault()->SetValue(0.0f);
    EXPECT_EQ(timeline.Tracks(), "b a c|||||||") << "a new track";

    // A value node connected in place of the default changes the start without a ValueChanged
    // of the clip's own.
    auto start = MakeFloat(10.0f);
    timeline.clips[1]->StartTime().Connect(start);
    EXPECT_EQ(timeline.Tracks(), "a c b|||||||") << "a connected start";
    start->SetValue(-2.0f);
    EXPECT_EQ(timeline.Tracks(), "b a c|||||||") << "a connected value that changes";
    // The default kept its -1 while the other node was connected, so b returns to that start and
    // stays first.
    timeline.clips[1]->StartTime().Disconnect(start);
    EXPECT_EQ(timeline.Tracks(), "b a c|||||||") << "back to the default, -1";

    auto track = MakeFloat(6.0f);
    timeline.clips[0]->Track().Connect(track);
    EXPECT_EQ(timeline.Tracks(), "b c||||||a|") << "a connected track";

    // The fixture still holds c, so this tests removal from the movie and not destruction. What
    // remains is b ending at -1 + 4 = 3 and a ending at 0 + 4 = 4, hence the length 4.
    timeline.movie->Clips().Disconnect(timeline.clips[2]);
    EXPECT_EQ(timeline.Tracks(), "b||||||a|") << "a clip taken out";
    EXPECT_EQ(timeline.movie->GetLength(), 4.0f);
}

// Many clips in no order, connected before and after their values are set, as a loader does:
// each track holds its clips sorted, every clip once, and the length is the latest end.
TEST(Tracks, ManyClipsAreSortedOntoTheirTracks) {
    constexpr int kClips = 5000;
    auto movie = Create<MovieNode>("Movie");
    std::vector<std::shared_ptr<ClipNode>> clips;
    uint32_t state = 12345;
    auto next = [&state](uint32_t range) {
        // The fixed seed and wrapping unsigned arithmetic give the same sequence on each run. The
        // low bits of such a generator repeat after short periods, so they are shifted out before
        // the remainder is taken.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (int i = 0; i < kClips; ++i) {
        auto clip = Create<ClipNode>("Clip");
        const bool connectFirst = i % 2 == 0;
        // Even-numbered clips join with their initial values and must be moved as each value
        // arrives; odd ones arrive complete.
        if (connectFirst) {
            movie->Clips().Connect(clip);
        }
        // Starts run from 0 to 4999.75 in quarter steps. Quarters and the length 0.5 are exact in
        // a float at this size, so the ends can be compared for equality below.
        clip->StartTime().GetDefault()->SetValue(static_cast<float>(next(4 * kClips)) / 4.0f);
        clip->ClipLength().GetDefault()->SetValue(0.5f);
        clip->Track().GetDefault()->SetValue(static_cast<float>(next(8)));
        if (!connectFirst) {
            movie->Clips().Connect(clip);
        }
        clips.push_back(clip);
    }
    size_t total = 0;
    for (int track = 0; track < ClipNode::kTrackCount; ++track) {
        const MovieNode::Track& clipsOnTrack = movie->GetTrack(track);
        total += clipsOnTrack.size();
        for (size_t i = 0; i < clipsOnTrack.size(); ++i) {
            EXPECT_EQ(clipsOnTrack[i]->GetTrack(), track);
            if (i > 0) {
                // Equal starts are allowed, since random draws may repeat.
                EXPECT_LE(clipsOnTrack[i - 1]->GetStartTime(), clipsOnTrack[i]->GetStartTime());
            }
        }
    }
    // A clip lost, or left behind on an old track as well as its new one, would change this sum.
    EXPECT_EQ(total, static_cast<size_t>(kClips));
    float latest = 0.0f;
    for (const auto& clip : clips) {
        latest = std::max(latest, clip->GetStartTime() + clip->GetLength());
    }
    EXPECT_EQ(movie->GetLength(), latest);

    // A clip released leaves its track at once: the movie keeps no clip it no longer holds.
    std::weak_ptr<ClipNode> released = clips.back();
    // Disconnect comes before pop_back, because afterwards back() would name a different clip.
    movie->Clips().Disconnect(clips.back());
    clips.pop_back();
    EXPECT_TRUE(released.expired());
    // No start is below 0, so nothing may be picked at -1; the call also walks the tracks after
    // the release.
    EXPECT_EQ(movie->PickClips(-1.0f).size(), 0u);
}

// Whatever holds a clip hears of its new values and of its scene's new times (news that no node
// passes on by itself); a new name stops at the clip.
TEST(Tracks, AClipPassesValueAndSceneTimeNewsOn) {
    const struct {
        MessageType type;
        size_t heard;
    } cases[] = {{MessageType::ValueChanged, 1},
                 {MessageType::SceneTimeChanged, 1},
                 {MessageType::NameChanged, 0}};
    for (const auto& c : cases) {
        auto clip = Create<ClipNode>("Clip");
        auto holder = ProbeNode::Make("holder");
        holder->AddSlot("clip").Connect(clip);
        // Drops whatever connecting the clip may have sent, so only the message posted next is
        // counted.
        holder->received.clear();
        clip->PostMessage(c.type, &clip->Scene(), MakeFloat(1.0f));
        // The count is exact: a message delivered twice fails as well as one not delivered.
        EXPECT_EQ(holder->CountReceived(c.type), c.heard) << static_cast<int>(c.type);
    }
}

// A refused node must leave no trace, so length and picks are read again after both attempts.
TEST(Tracks, TheMovieTakesOnlyClips) {
    auto movie = Create<MovieNode>("Movie");
    EXPECT_FALSE(movie->Clips().Connect(MakeFloat(1.0f)));
    EXPECT_FALSE(movie->Clips().Connect(Create<MovieNode>("Movie")));
    EXPECT_EQ(movie->GetLength(), 0.0f);
    EXPECT_TRUE(movie->PickClips(0.0f).empty());
}

TEST(Tracks, ClipSlotsAreNamedInOrder) {
    const char* const names[] = {"scene",
                                 "Start time",
                                 "Clip Length",
                                 "Track",
                                 "Clear color buffer",
                                 "Clear depth buffer",
                                 "Copy to secondary buffer",
                                 "Target square buffer",
                                 "After postprocess"};
    auto clip = Create<ClipNode>("Clip");
    const std::vector<Slot*> slots = clip->GetDependencySlots().ToVector();
    // Stops the test on a mismatch, since the loop indexes `names` by slot position and would run
    // past its end if there were more slots.
    ASSERT_EQ(slots.size(), std::size(names));
    for (size_t i = 0; i < slots.size(); ++i) {
        // Comparing the slot at a position with the one found by name ties both together, so a
        // swap of two slots or a renamed one fails.
        EXPECT_EQ(slots[i], clip->FindSlot(names[i])) << names[i];
    }
    auto movie = Create<MovieNode>("Movie");
    ASSERT_NE(movie->FindSlot("clips"), nullptr);
    EXPECT_TRUE(movie->FindSlot("clips")->IsMulti());
}

// One clip serves all the cases, so the flag has to follow each new value. The final NaN comes
// after 1 and must turn it off again.
TEST(Tracks, FlagsCountAsSetFromOneHalf) {
    auto clip = Create<ClipNode>("Clip");
    const std::pair<float, bool> cases[] = {
        {0.0f, false}, {0.49f, false}, {0.5f, true}, {1.0f, true}, {kNaN, false}};
    for (const auto& [value, set] : cases) {
        clip->AfterPostprocess().GetDefault()->SetValue(value);
        EXPECT_EQ(clip->IsAfterPostprocess(), set) << value;
    }
}

}  // namespace
