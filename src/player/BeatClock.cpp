/*
 * Scales elapsed milliseconds to beats: at 135 BPM the factor is 2.25, so 4000 ms give 4000 * 2.25
 * / 1000 = 9 beats.
 */
#include "player/BeatClock.h"

#include <cmath>

#include "core/LogPrefix.h"
#include "core/Logger.h"

BeatClock::BeatClock(float beatsPerMinute) : tempoFactor(beatsPerMinute / 60.0f) {}

float BeatClock::BeatsAt(uint32_t nowTicks) const {
    // A start at 0xFFFFFF00 and a now of 0x100 give 512 ms.
    const uint32_t elapsed = nowTicks - startTicks;
    return static_cast<float>(elapsed) * tempoFactor / 1000.0f;
}

float UsableTempo(float beatsPerMinute, const std::string& documentPath) {
    // isfinite is needed for infinity, which passes the test against 0.
    if (std::isfinite(beatsPerMinute) && beatsPerMinute > 0.0f) {
        return beatsPerMinute;
    }
    Log(LogLevel::Error, LOG_PREFIX, "%s: the tempo %g BPM cannot be played; using %g",
        documentPath.c_str(), static_cast<double>(beatsPerMinute),
        static_cast<double>(BeatClock::kDefaultTempo));
    return BeatClock::kDefaultTempo;
}
