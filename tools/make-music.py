#!/usr/bin/env python3
"""Synthesizes the music of the sample demo "afterglow" into a WAV file.

    tools/make-music.py OUTPUT.wav

128 beats per minute, 4/4, 32 bars = 128 beats = 60.0 s, then a 1.5 s release
tail (61.5 s in all). 44100 Hz, stereo, 16-bit, peak below -1 dBFS.
Key of A minor, one chord per bar in a four-bar loop: Am | F | C | G; the
finale cadences Am | F | G | Am. Every phrase is 4 or 8 bars long.

Bars are counted from 0 and hold 4 beats: bar n spans beats 4n to 4n + 4, and
"beat k of a bar" counts from 0. Beat b starts at b * 60 / 128 s, which is
sample floor(b * 20671.875 + 0.5).

| part   | bars  | beats   | seconds       | what plays                                   |
|--------|-------|---------|---------------|----------------------------------------------|
| intro  | 0-3   | 0-15    | 0.000-7.500   | pad fading in behind a closed low-pass,      |
|        |       |         |               | offbeat hats opening from muffled to bright  |
| intro  | 4-7   | 16-31   | 7.500-15.000  | + kick on every beat                         |
| main   | 8-11  | 32-47   | 15.000-22.500 | crash on beat 32; kick on every beat, clap   |
|        |       |         |               | on beats 1 and 3 of each bar (the second and |
|        |       |         |               | fourth), open hats on the offbeats, offbeat  |
|        |       |         |               | bass, pad pumping with the kick              |
| main   | 12-15 | 48-63   | 22.500-30.000 | + closed hats on the other 16ths             |
| break  | 16-19 | 64-79   | 30.000-37.500 | no kick, clap or bass: pad, the lead's hook  |
|        |       |         |               | muffled and both opening up, noise riser;    |
|        |       |         |               | snare roll in 8ths in bar 18, in 16ths in    |
|        |       |         |               | bar 19, growing into the drop                |
| drop   | 20-27 | 80-111  | 37.500-52.500 | crash on beats 80 and 96; everything: kick,  |
|        |       |         |               | claps, offbeat and 16th hats, rolling bass,  |
|        |       |         |               | bright pad, lead with echoes (the 4-bar hook |
|        |       |         |               | twice, the second time with a new ending)    |
| finale | 28-29 | 112-119 | 52.500-56.250 | kick, claps, offbeat hats, offbeat bass, pad |
| finale | 30    | 120-123 | 56.250-58.125 | kick, offbeat hats, pad                      |
| finale | 31    | 124-127 | 58.125-60.000 | last hit on beat 124: kick, crash, bass and  |
|        |       |         |               | the final Am chord, ringing out to silence   |

The hits the pictures can follow:
- kick: every whole beat 16-63 and 80-123, and the last hit on beat 124;
- clap: beats 4n + 1 and 4n + 3 of bars 8-15 and 20-29 (33, 35, ... 63 and
  81, 83, ... 119);
- snare roll: every half beat 72.0-75.5, every quarter beat 76.0-79.75;
- crash: beats 32, 80, 96 and 124.

Every noise source has its own fixed seed, so running it again gives the same
bytes.
"""

import array
import math
import random
import sys
import wave
from itertools import repeat
from operator import add, mul

RATE = 44100
BPM = 128
BARS = 32
BEATS = BARS * 4
TAIL_SECONDS = 1.5
SAMPLES_PER_BEAT = RATE * 60 / BPM  # 20671.875, exact in binary
LENGTH = int(BEATS * SAMPLES_PER_BEAT + TAIL_SECONDS * RATE)
CEILING = 0.89  # -1.01 dBFS
TWO_PI = 2.0 * math.pi


def beat_sample(beat):
    return int(math.floor(beat * SAMPLES_PER_BEAT + 0.5))


def step_beats(bar, step):
    """Beat of a 16th-note step (0-15) of a bar."""
    return bar * 4 + step / 4.0


def steps_length(steps):
    return int(round(steps * SAMPLES_PER_BEAT / 4.0))


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """MIDI number of a name such as "A4" or "C#5" (C4 = 60)."""
    pitch = NOTE_NAMES[name[0]] + name.count("#") - name.count("b", 1)
    return pitch + 12 * (int(name.lstrip("ABCDEFG#b")) + 1)


# --- Sample-list helpers: lists of floats, combined with map() for speed ----


def scaled(samples, gain):
    return list(map(mul, samples, repeat(gain, len(samples))))


def multiplied(samples, envelope):
    return list(map(mul, samples, envelope))


def summed(*parts):
    return [sum(values) for values in zip(*parts)]


def normalised(samples):
    """Scaled to a peak of 1, so that mixing gains are peak levels."""
    return scaled(samples, 1.0 / max(map(abs, samples)))


def fade_edges(samples, fade_in=32, fade_out=256):
    """Raised-cosine ramps at both ends, so that no note starts or stops with a click."""
    n = len(samples)
    fade_in, fade_out = min(fade_in, n // 2), min(fade_out, n // 2)
    for i in range(fade_in):
        samples[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade_in)
    for i in range(fade_out):
        samples[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade_out)
    return samples


def decay(n, seconds, start=0):
    """exp(-t / seconds) from sample `start` on, zero before it."""
    factor = math.exp(-1.0 / (seconds * RATE))
    out = [0.0] * n
    level = 1.0
    for i in range(start, n):
        out[i] = level
        level *= factor
    return out


def noise(seed, n):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


# --- Filters -----------------------------------------------------------------


def svf(samples, cutoff, q=0.707, mode="low"):
    """State-variable filter (trapezoidal, stable under modulation).

    `cutoff` is a frequency in Hz or a function of the sample index, read once
    per block of 32 samples. `mode` is "low", "band" or "high".
    """
    cutoff_at = cutoff if callable(cutoff) else (lambda _index: cutoff)
    k = 1.0 / q
    ic1 = ic2 = 0.0
    out = [0.0] * len(samples)
    for start in range(0, len(samples), 32):
        g = math.tan(math.pi * min(cutoff_at(start), 0.45 * RATE) / RATE)
        a1 = 1.0 / (1.0 + g * (g + k))
        a2 = g * a1
        a3 = g * a2
        for i in range(start, min(start + 32, len(samples))):
            v0 = samples[i]
            v3 = v0 - ic2
            v1 = a1 * ic1 + a2 * v3
            v2 = ic2 + a2 * ic1 + a3 * v3
            ic1 = 2.0 * v1 - ic1
            ic2 = 2.0 * v2 - ic2
            out[i] = v2 if mode == "low" else v1 if mode == "band" else v0 - k * v1 - v2
    return out


def highpass(samples, cutoff):
    """One-pole high-pass, 6 dB per octave."""
    a = 1.0 / (1.0 + TWO_PI * cutoff / RATE)
    out = [0.0] * len(samples)
    y = previous = 0.0
    for i, x in enumerate(samples):
        y = a * (y + x - previous)
        previous = x
        out[i] = y
    return out


# --- Oscillators ---------------------------------------------------------------

TABLE_SIZE = 2048
_saw_tables = {}


def saw_table(frequency):
    """One band-limited saw cycle with harmonics up to 16 kHz (plus a guard sample)."""
    harmonics = max(1, min(400, int(16000.0 / frequency)))
    table = _saw_tables.get(harmonics)
    if table is None:
        table = [0.0] * (TABLE_SIZE + 1)
        for h in range(1, harmonics + 1):
            # Lanczos sigma softens the ringing of the truncated series.
            weight = (2.0 / math.pi) / h * math.sin(math.pi * h / (harmonics + 1)) / (
                math.pi * h / (harmonics + 1))
            sign = weight if h % 2 else -weight
            for i in range(TABLE_SIZE):
                table[i] += sign * math.sin(TWO_PI * h * i / TABLE_SIZE)
        table[TABLE_SIZE] = table[0]
        _saw_tables[harmonics] = table
    return table


def saw(frequency, n, phase=0.0):
    table = saw_table(frequency)
    increment = frequency * TABLE_SIZE / RATE
    position = phase * TABLE_SIZE
    out = [0.0] * n
    for i in range(n):
        index = int(position)
        low = table[index]
        out[i] = low + (table[index + 1] - low) * (position - index)
        position += increment
        if position >= TABLE_SIZE:
            position -= TABLE_SIZE
    return out


def sine(frequency, n):
    step = TWO_PI * frequency / RATE
    return [math.sin(step * i) for i in range(n)]


# --- Drums -------------------------------------------------------------------


def make_kick():
    """A tuned kick: a sine falling from about 250 Hz to A1 (55 Hz), a click, soft saturation."""
    n = int(0.42 * RATE)
    click = highpass(noise(1, 96), 2000.0)
    phase = 0.0
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        frequency = 55.0 * (1.0 + 3.5 * math.exp(-t / 0.03))
        level = 1.0 if t < 0.02 else math.exp(-(t - 0.02) / 0.2)
        value = level * math.sin(phase)
        if i < len(click):
            value += 0.3 * click[i] * (1.0 - i / len(click))
        out[i] = math.tanh(1.8 * value) / math.tanh(1.8)
        phase += TWO_PI * frequency / RATE
    return fade_edges(out, fade_in=0, fade_out=int(0.08 * RATE))


def make_clap():
    """Three quick band-passed noise bursts, a body and a short room tail."""
    n = int(0.4 * RATE)
    source = summed(svf(noise(2, n), 1300.0, q=1.4, mode="band"),
                    scaled(svf(noise(3, n), 5000.0, q=0.8, mode="band"), 0.35))
    envelope = [0.0] * n
    for start, seconds, level in ((0.0, 0.004, 1.0), (0.008, 0.004, 1.0),
                                  (0.016, 0.004, 1.0), (0.022, 0.07, 0.9), (0.0, 0.15, 0.12)):
        envelope = summed(envelope, scaled(decay(n, seconds, int(start * RATE)), level))
    return normalised(fade_edges(multiplied(source, envelope), fade_in=16, fade_out=2000))


def make_snare():
    n = int(0.2 * RATE)
    body = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        body[i] = math.sin(phase) * math.exp(-t / 0.05)
        phase += TWO_PI * 185.0 * (1.0 + 0.5 * math.exp(-t / 0.01)) / RATE
    rattle = multiplied(svf(noise(4, n), 4200.0, q=0.7, mode="band"), decay(n, 0.08))
    return normalised(fade_edges(summed(scaled(body, 0.55), scaled(rattle, 1.3)), fade_in=16, fade_out=800))


def make_hat(seed, seconds, length, brightness=None):
    """A noise hat; `brightness` is a low-pass cutoff for the muffled hats of the intro."""
    n = int(length * RATE)
    source = noise(seed, n)
    if brightness is None:
        source = highpass(highpass(source, 7000.0), 7000.0)
        source = summed(source, scaled(svf(noise(seed + 1, n), 10000.0, q=2.0, mode="band"), 0.6))
    else:
        source = svf(highpass(source, 400.0), brightness, q=0.9)
    return normalised(fade_edges(multiplied(source, decay(n, seconds)), fade_in=8, fade_out=n // 4))


def make_crash(seed):
    """High-passed noise with a band of shimmer, decaying over two seconds."""
    n = int(2.6 * RATE)
    wash = highpass(highpass(noise(seed, n), 3000.0), 3000.0)
    shimmer = svf(noise(seed + 1, n), 7500.0, q=1.5, mode="band")
    return normalised(fade_edges(multiplied(summed(wash, scaled(shimmer, 0.5)), decay(n, 0.6)),
                                 fade_in=32, fade_out=int(0.4 * RATE)))


def make_riser(seed, beats):
    """Noise swept upwards by a band-pass while it swells; ends abruptly at the drop."""
    n = beat_sample(beats)

    def cutoff(i):
        return 350.0 * (9000.0 / 350.0) ** (i / n)

    swell = [(i / n) ** 2 for i in range(n)]
    return normalised(fade_edges(multiplied(svf(noise(seed, n), cutoff, q=2.5, mode="band"), swell),
                                 fade_in=64, fade_out=64))


# --- Pitched instruments ---------------------------------------------------------


def adsr(n, gate, attack, decay_seconds, sustain, release):
    """Attack, decay to sustain while the gate is open, then a release to zero."""
    out = [0.0] * n
    attack_n, release_n = max(1, int(attack * RATE)), max(1, int(release * RATE))
    factor = math.exp(-1.0 / (decay_seconds * RATE))
    level, above = 0.0, 1.0 - sustain
    for i in range(min(gate, n)):
        if i < attack_n:
            level = i / attack_n
        else:
            above *= factor
            level = sustain + above
        out[i] = level
    held = level
    for i in range(gate, min(gate + release_n, n)):
        out[i] = held * (1.0 - (i - gate) / release_n)
    return out


_bass_notes = {}


def bass_note(pitch, steps, release=0.03):
    """A sub sine under a plucked, low-passed saw."""
    key = (pitch, steps, release)
    if key not in _bass_notes:
        gate = steps_length(steps) - steps_length(0.3)
        n = gate + int((release + 0.005) * RATE)
        frequency = midi_hz(pitch)
        pluck = svf(saw(frequency, n), lambda i: 300.0 + 2400.0 * math.exp(-i / (0.06 * RATE)), q=1.0)
        tone = summed(scaled(sine(frequency, n), 0.7), scaled(pluck, 0.85))
        envelope = adsr(n, gate, 0.003, 0.15, 0.7, release)
        _bass_notes[key] = fade_edges(multiplied(tone, envelope), fade_in=16, fade_out=64)
    return _bass_notes[key]


_lead_notes = {}


def lead_note(pitch, steps):
    """Two detuned saws over a sine an octave below, with a filter pluck."""
    key = (pitch, steps)
    if key not in _lead_notes:
        gate = int(steps_length(steps) * 0.85)
        n = gate + int(0.1 * RATE)
        frequency = midi_hz(pitch)
        oscillators = summed(saw(frequency * 2 ** (-9 / 1200.0), n, 0.0),
                             saw(frequency * 2 ** (9 / 1200.0), n, 0.37),
                             scaled(sine(frequency / 2.0, n), 0.35))
        tone = svf(oscillators, lambda i: 1800.0 + 3200.0 * math.exp(-i / (0.15 * RATE)), q=1.3)
        envelope = adsr(n, gate, 0.004, 0.12, 0.75, 0.08)
        _lead_notes[key] = fade_edges(multiplied(tone, envelope), fade_in=16, fade_out=128)
    return _lead_notes[key]


_pad_chords = {}


def pad_chord(pitches, beats, release=0.6):
    """Three detuned saws per note, spread left and right. Returns (left, right)."""
    key = (tuple(pitches), beats, release)
    if key not in _pad_chords:
        gate = beat_sample(beats)
        n = gate + int(release * RATE)
        rng = random.Random(5 + sum(pitches))
        left, right = [0.0] * n, [0.0] * n
        for pitch in pitches:
            for cents, to_left in ((-14, 0.85), (0, 0.5), (13, 0.15)):
                voice = saw(midi_hz(pitch) * 2 ** (cents / 1200.0), n, rng.random())
                left = list(map(add, left, scaled(voice, math.sqrt(to_left))))
                right = list(map(add, right, scaled(voice, math.sqrt(1.0 - to_left))))
        envelope = adsr(n, gate, 0.08, 0.5, 0.85, release)
        _pad_chords[key] = (fade_edges(multiplied(left, envelope)),
                            fade_edges(multiplied(right, envelope)))
    return _pad_chords[key]


# --- The score -------------------------------------------------------------------

# Pad voicings (with the root an octave below) and bass roots, voice-led.
CHORDS = {
    "Am": (["A2", "A3", "C4", "E4"], "A1"),
    "F": (["F2", "A3", "C4", "F4"], "F1"),
    "C": (["C3", "G3", "C4", "E4"], "C2"),
    "G": (["G2", "G3", "B3", "D4"], "G1"),
}
LOOP = ["Am", "F", "C", "G"]
FINALE = ["Am", "F", "G", "Am"]


def chord_of(bar):
    return FINALE[bar - 28] if bar >= 28 else LOOP[bar % 4]


# Bass patterns: (16th step, semitones above the root, length in steps).
OFFBEAT_BASS = [(2, 0, 2), (6, 0, 2), (10, 0, 2), (14, 12, 2)]
ROLLING_BASS = [(s, 0, 1) for s in (1, 2, 3, 5, 6, 7, 9, 10, 11)] + [(13, 0, 1), (14, 12, 1), (15, 7, 1)]

# The lead hook, one list per bar: (16th step, length in steps, note).
HOOK = [
    [(0, 3, "A4"), (3, 3, "C5"), (6, 2, "E5"), (8, 3, "A5"), (11, 3, "G5"), (14, 2, "E5")],
    [(0, 3, "F5"), (3, 3, "E5"), (6, 2, "C5"), (8, 3, "A4"), (11, 3, "C5"), (14, 2, "F5")],
    [(0, 3, "E5"), (3, 3, "G5"), (6, 2, "C6"), (8, 3, "G5"), (11, 3, "E5"), (14, 2, "C5")],
    [(0, 3, "D5"), (3, 3, "B4"), (6, 2, "G4"), (8, 4, "D5"), (12, 4, "E5")],
]
HOOK_ENDING = [(0, 3, "D5"), (3, 3, "G5"), (6, 2, "B5"), (8, 8, "A5")]


class Song:
    """Stereo buses of the whole piece and the onsets of the hits placed on them."""

    def __init__(self):
        self.buses = {name: ([0.0] * LENGTH, [0.0] * LENGTH)
                      for name in ("drums", "bass", "pad", "lead")}
        self.onsets = {}

    def place(self, bus, sound, beat, gain, pan=0.0, name=None):
        """Adds a mono sound at a beat, panned from -1 (left) to 1 (right)."""
        angle = (pan + 1.0) * math.pi / 4.0
        self.place_stereo(bus, (sound, sound), beat, gain * math.cos(angle), gain * math.sin(angle))
        if name:
            self.onsets.setdefault(name, []).append(beat)

    def place_stereo(self, bus, sound, beat, left_gain, right_gain=None):
        at = beat_sample(beat)
        for channel, samples, gain in zip(self.buses[bus], sound,
                                          (left_gain, left_gain if right_gain is None else right_gain)):
            end = min(LENGTH, at + len(samples))
            channel[at:end] = map(add, channel[at:end], scaled(samples[:end - at], gain))


# --- The arrangement: which part plays what ----------------------------------------

KICK, CLAP, SNARE = make_kick(), make_clap(), make_snare()
OPEN_HAT = make_hat(10, 0.05, 0.16)
CLOSED_HAT = make_hat(20, 0.012, 0.05)
CRASH = (make_crash(40), make_crash(41))
MUFFLED_HATS = [make_hat(30 + bar, 0.05, 0.16, brightness=1000.0 * 1.48 ** bar) for bar in range(8)]


def kicks(song, first_bar, last_bar):
    for beat in range(first_bar * 4, last_bar * 4 + 4):
        song.place("drums", KICK, beat, 1.0, name="kick")


def claps(song, first_bar, last_bar):
    for bar in range(first_bar, last_bar + 1):
        for beat in (1, 3):
            song.place("drums", CLAP, bar * 4 + beat, 0.8, name="clap")


def offbeat_hats(song, first_bar, last_bar):
    for bar in range(first_bar, last_bar + 1):
        for beat in range(4):
            song.place("drums", OPEN_HAT, bar * 4 + beat + 0.5, 0.45, pan=0.25)


def sixteenth_hats(song, first_bar, last_bar):
    for bar in range(first_bar, last_bar + 1):
        for step in range(16):
            if step % 4 != 2:
                accent = 1.0 if step % 2 == 0 else 0.6
                song.place("drums", CLOSED_HAT, step_beats(bar, step), 0.2 * accent, pan=-0.3)


def crash(song, beat):
    song.place_stereo("drums", CRASH, beat, 0.25)
    song.onsets.setdefault("crash", []).append(beat)


def bass_line(song, first_bar, last_bar, pattern):
    for bar in range(first_bar, last_bar + 1):
        root = note(CHORDS[chord_of(bar)][1])
        for step, interval, length in pattern:
            song.place("bass", bass_note(root + interval, length), step_beats(bar, step), 0.5)


def pad(song, first_bar, last_bar):
    for bar in range(first_bar, last_bar + 1):
        pitches = [note(name) for name in CHORDS[chord_of(bar)][0]]
        song.place_stereo("pad", pad_chord(pitches, 4), bar * 4, 0.05)


def lead(song, first_bar, bars, gain=0.14):
    for offset, notes in enumerate(bars):
        for step, length, name in notes:
            accent = 1.0 if step in (0, 8) else 0.85
            song.place("lead", lead_note(note(name), length), step_beats(first_bar + offset, step),
                       gain * accent)


def intro(song):
    pad(song, 0, 7)
    for bar in range(8):
        for beat in range(4):
            song.place("drums", MUFFLED_HATS[bar], bar * 4 + beat + 0.5, 0.35 + 0.01 * bar, pan=0.25)
    kicks(song, 4, 7)


def groove(song, first_bar, last_bar, bass_pattern):
    """The full beat: kick, claps, offbeat hats, bass and pad."""
    kicks(song, first_bar, last_bar)
    claps(song, first_bar, last_bar)
    offbeat_hats(song, first_bar, last_bar)
    bass_line(song, first_bar, last_bar, bass_pattern)
    pad(song, first_bar, last_bar)


def main_part(song):
    crash(song, 32)
    groove(song, 8, 15, OFFBEAT_BASS)
    sixteenth_hats(song, 12, 15)


def break_part(song):
    pad(song, 16, 19)
    lead(song, 16, HOOK, gain=0.1)
    riser = make_riser(60, 16)
    song.place_stereo("drums", (riser, make_riser(61, 16)), 64, 0.3)
    for i in range(8):
        song.place("drums", SNARE, 72 + i / 2.0, 0.25 + 0.02 * i, name="snare")
    for i in range(16):
        song.place("drums", SNARE, 76 + i / 4.0, 0.4 + 0.015 * i, name="snare")


def drop(song):
    crash(song, 80)
    crash(song, 96)
    groove(song, 20, 27, ROLLING_BASS)
    sixteenth_hats(song, 20, 27)
    lead(song, 20, HOOK + HOOK[:3] + [HOOK_ENDING])


def finale(song):
    groove(song, 28, 29, OFFBEAT_BASS)
    kicks(song, 30, 30)
    offbeat_hats(song, 30, 30)
    pad(song, 30, 30)
    song.place("drums", KICK, 124, 1.0, name="kick")
    crash(song, 124)
    song.place("bass", bass_note(note("A1"), 8, release=0.8), 124, 0.5)
    final_chord = pad_chord([note(name) for name in CHORDS["Am"][0]], 2, release=1.6)
    song.place_stereo("pad", final_chord, 124, 0.05)


# --- Automation and mixing -----------------------------------------------------------


def curve(points):
    """Piecewise exponential curve through (beat, value) points, as a function of the sample."""
    samples = [(beat_sample(beat), value) for beat, value in points]

    def at(index):
        for (x0, y0), (x1, y1) in zip(samples, samples[1:]):
            if index < x1:
                t = max(0.0, (index - x0) / (x1 - x0))
                return y0 * (y1 / y0) ** t
        return samples[-1][1]

    return at


# The pad's low-pass: opening through the intro, wide open at the end of the
# break, closing over the last chord.
PAD_CUTOFF = curve([(0, 350), (32, 1400), (64, 2000), (64.25, 1200), (80, 5500), (80.25, 2600),
                    (124, 2400), (131, 300)])
# The pad's level: a fade-in, louder alone in the break, a fade-out at the end.
PAD_LEVEL = curve([(0, 0.15), (6, 1.3), (16, 1.15), (32, 1.0), (63, 1.0), (64, 1.35), (80, 1.35),
                   (80.25, 1.0), (124, 1.0), (126, 0.6), (131, 0.001)])
# The lead's low-pass: the hook is teased, muffled, in the break and opens up
# into the drop.
LEAD_CUTOFF = curve([(64, 500), (80, 5000), (80.25, 18000)])


def sidechain(onsets):
    """The pad's pumping: a dip after every kick, recovering within a beat."""
    length, fall = int(0.42 * RATE), int(0.004 * RATE)
    dip = [1.0 - 0.55 * min(1.0, i / fall) * (1.0 - i / length) ** 2 for i in range(length)]
    gain = [1.0] * LENGTH
    for beat in onsets:
        at = beat_sample(beat)
        gain[at:at + length] = dip[:LENGTH - at]
    return gain


def apply_level(samples, level):
    out = samples[:]
    for start in range(0, len(out), 256):
        gain = level(start)
        out[start:start + 256] = scaled(out[start:start + 256], gain)
    return out


def ping_pong(left, right, delay_beats=0.75, feedback=0.38, wet=0.35):
    """Echoes that alternate sides, darker with every repeat."""
    d = beat_sample(delay_beats)
    mono = scaled(list(map(add, left, right)), 0.5)
    echo_left, echo_right = [0.0] * LENGTH, [0.0] * LENGTH
    tone = 0.0
    for i in range(d, LENGTH):
        tone += 0.45 * (mono[i - d] + feedback * echo_right[i - d] - tone)
        echo_left[i] = tone
        echo_right[i] = echo_left[i - d]
    return (list(map(add, left, scaled(echo_left, wet))),
            list(map(add, right, scaled(echo_right, wet))))


def mix(song):
    duck = sidechain(song.onsets["kick"])
    pad_left, pad_right = (multiplied(apply_level(svf(channel, PAD_CUTOFF, q=0.9), PAD_LEVEL), duck)
                           for channel in song.buses["pad"])
    lead_left, lead_right = ping_pong(*(svf(channel, LEAD_CUTOFF) for channel in song.buses["lead"]))
    drums, bass = song.buses["drums"], song.buses["bass"]
    return (summed(drums[0], bass[0], pad_left, lead_left),
            summed(drums[1], bass[1], pad_right, lead_right))


def master(left, right):
    """Drives the peak a little past full scale, then rounds it off gently below the ceiling."""
    peak = max(max(map(abs, left)), max(map(abs, right)))
    gain = 1.2 / peak
    knee = 0.6
    room = CEILING - knee

    def shape(x):
        x *= gain
        magnitude = abs(x)
        if magnitude <= knee:
            return x
        limited = knee + room * math.tanh((magnitude - knee) / room)
        return limited if x > 0 else -limited

    return [shape(x) for x in left], [shape(x) for x in right]


def write_wav(path, left, right):
    frames = array.array("h", [0]) * (2 * LENGTH)
    frames[0::2] = array.array("h", (int(round(x * 32767.0)) for x in left))
    frames[1::2] = array.array("h", (int(round(x * 32767.0)) for x in right))
    if sys.byteorder == "big":
        frames.byteswap()
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames.tobytes())


def compose():
    song = Song()
    for part in (intro, main_part, break_part, drop, finale):
        part(song)
    return song


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make-music.py OUTPUT.wav\n")
        return 2
    left, right = master(*mix(compose()))
    write_wav(argv[1], left, right)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
