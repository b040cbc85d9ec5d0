#pragma once

#include <cstdint>
#include <string>

// Playback time in beats, counted from millisecond ticks: the ticks since Start as an unsigned
// 32-bit difference (so a tick counter that wraps around still counts forward), converted to a
// float, times the tempo factor (beats per minute / 60), divided by 1000. All in 32-bit floats.
class BeatClock {
public:
    static constexpr float kDefaultTempo = 135.0f;  // what a document without "BPM" plays at

    explicit BeatClock(float beatsPerMinute);

    void Start(uint32_t nowTicks) { startTicks = nowTicks; }
    float BeatsAt(uint32_t nowTicks) const;
    // Playback is over once the time passes the movie's length; that frame is not drawn.
    static bool IsPastEnd(float beats, float movieLength) { return beats > movieLength; }

    float GetTempoFactor() const { return tempoFactor; }

private:
    float tempoFactor;
    uint32_t startTicks = 0;
};

// `beatsPerMinute` when it is a positive finite number. Otherwise the clock would stand still or
// never reach the end: an Error line naming `documentPath`, and the default tempo.
float UsableTempo(float beatsPerMinute, const std::string& documentPath);
