#!/usr/bin/env python3
"""End-to-end frames of the sample demo: the player captures the demo at 640 x 360 at the beats
below, and each frame is compared with its reference PNG.

    afterglow_frames.py PLAYER DEMO_FOLDER REFERENCE_FOLDER OUTPUT_FOLDER

A pixel differs when one of its channels is more than TOLERANCE away from the reference; a
frame fails when more than MAX_DIFFERING of its pixels differ. Failing frames are written to
OUTPUT_FOLDER with a picture of where they differ. With LUMO_UPDATE_GOLDEN=1 the captured frames
replace the references instead (look at them before committing them).
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from pngfile import read_png, write_png  # noqa: E402

WIDTH, HEIGHT = 640, 360
TOLERANCE = 12
MAX_DIFFERING = 0.002  # of the frame's pixels
RUN_UP_FPS = 30

# name, beat, beats drawn before it (frames that feed the echo), what the frame shows
REFERENCES = [
    ("dawn", 12.5, 0,
     "intro: the sky's own stub graph, the generated ring, half cubes and their soft shadows on "
     "the textured floor, depth of field, the title drawn after post-processing"),
    ("pillars-crash", 32.125, 0,
     "cut to the pillars: ghosted rows of columns with long shadows, the crash's additive "
     "flash, the camera's shake on the kick"),
    ("pillars-above", 56.5, 0,
     "the same field in a second scene with the orbiting camera; columns stepping by the "
     "quantizer"),
    ("echo", 71.0, 2.0,
     "break: the ring in cold light with trails from the secondary buffer (the copy before the "
     "clip), turning in quantized steps"),
    ("arena", 88.5, 0,
     "drop: the video wall showing the square target, bloom on the ring, depth of field on the "
     "wall, cyan columns, embers drawn as 700 instances on a second track"),
    ("tunnel", 104.25, 0,
     "drop: a chain of child drawables twisting into a tunnel, violet and glowing rings, the sun "
     "at its end"),
    ("farewell", 117.5, 0,
     "finale: the dawn scene again through ghosts of the ring and the floor, a camera pulling "
     "away"),
    ("fade", 126.0, 0,
     "the end: the title back on screen and the fade to black, a ghost of the flash"),
]


def capture(player, demo, beat, run_up, folder):
    """The frame at `beat` (after `run_up` beats of frames), as an image."""
    fps = RUN_UP_FPS if run_up > 0 else 1
    command = [player, "--capture", folder, "--fps", str(fps), "--from", str(beat - run_up),
               "--to", str(beat), "--size", "%dx%d" % (WIDTH, HEIGHT), demo]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # Passed on whole: the test's failure patterns must see the player's Warning and Error lines.
    sys.stderr.write(result.stderr.decode(errors="replace"))
    if result.returncode != 0:
        raise RuntimeError("%s exited with %d:\n%s" % (" ".join(command), result.returncode,
                                                      result.stderr.decode(errors="replace")))
    frames = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    return os.path.join(folder, frames[-1])


def compare(actual, expected):
    """(share of differing pixels, largest channel difference, picture of the differences)."""
    width, height, rows = actual
    if (width, height) != expected[:2]:
        return 1.0, 255, None
    differing, largest, picture = 0, 0, []
    for row, reference in zip(rows, expected[2]):
        marks = bytearray(len(row))
        for x in range(0, len(row), 3):
            worst = max(abs(row[x] - reference[x]), abs(row[x + 1] - reference[x + 1]),
                        abs(row[x + 2] - reference[x + 2]))
            if worst > TOLERANCE:
                differing += 1
                marks[x:x + 3] = b"\xff\x30\x30"
            else:
                gray = row[x + 1] // 4
                marks[x:x + 3] = bytes((gray, gray, gray))
            largest = max(largest, worst)
        picture.append(bytes(marks))
    return differing / float(width * height), largest, picture


def main():
    player, demo, references, output = sys.argv[1:5]
    update = os.environ.get("LUMO_UPDATE_GOLDEN") == "1"
    os.makedirs(output, exist_ok=True)
    if update:
        os.makedirs(references, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, beat, run_up, shows in REFERENCES:
            frame = capture(player, demo, beat, run_up, os.path.join(scratch, name))
            reference = os.path.join(references, name + ".png")
            if update:
                shutil.copyfile(frame, reference)
                print("%s: reference written (%s)" % (name, shows))
                continue
            if not os.path.exists(reference):
                failures.append("%s: no reference %s" % (name, reference))
                continue
            actual = read_png(frame)
            share, largest, picture = compare(actual, read_png(reference))
            verdict = "ok" if share <= MAX_DIFFERING else "DIFFERS"
            print("%-14s beat %-7g %5.2f%% of pixels off by more than %d (largest %d): %s" %
                  (name, beat, share * 100, TOLERANCE, largest, verdict))
            if share > MAX_DIFFERING:
                shutil.copyfile(frame, os.path.join(output, name + "-actual.png"))
                if picture is not None:
                    write_png(os.path.join(output, name + "-diff.png"), WIDTH, HEIGHT, picture)
                failures.append("%s (beat %g): %s" % (name, beat, shows))
    if failures:
        print("\nFrames that differ from their references (see %s):\n  %s" %
              (output, "\n  ".join(failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
