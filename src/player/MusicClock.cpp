#include "player/MusicClock.h"

#include <algorithm>
#include <cmath>

MusicClock::MusicClock(double latencySeconds, double offsetSeconds)
    : latency(latencySeconds), offset(offsetSeconds) {}

void MusicClock::Seek(double seconds, double now) {
    time = seconds;
    lastNow = now;
    heard = seconds;
    hasStep = false;
    following = false;
}

double MusicClock::Update(double position, double now) {
    const double elapsed = std::max(0.0, now - lastNow);
    const double previousNow = lastNow;
    lastNow = now;
    const double predicted = time + elapsed;
    if (!(position >= 0.0)) {  // negative or NaN: nothing to follow
        following = false;
        hasStep = false;
        time = predicted;
        return time;
    }
    if (!hasStep || position != stepPosition) {
        NoteStep(position, previousNow, now);
    }
    heard = stepPosition + std::min(now - stepStamp, kMaxExtrapolationSeconds) - latency - offset;
    following = true;
    const double difference = heard - predicted;
    const double next =
        std::fabs(difference) > kJumpSeconds ? heard : predicted + difference * kFollowRate;
    time = std::max(time, next);
    return time;
}

// Steps come at a steady pace while the music plays, so the step is expected where the last one
// was plus the distance moved; it happened after the frame that still saw the old position.
// The first position after a seek counts from the frame that sees it.
void MusicClock::NoteStep(double position, double previousNow, double now) {
    stepStamp = hasStep ? std::clamp(stepStamp + (position - stepPosition), previousNow, now) : now;
    stepPosition = position;
    hasStep = true;
}
