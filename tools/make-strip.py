#!/usr/bin/env python3
"""Lays captured frames side by side into one PNG, e.g. the strip at the top of the README.

    tools/make-strip.py [--columns N] [--shrink K] OUTPUT.png FRAME.png...

Every frame is shrunk K times (the average of each K x K block; default 2) and placed in rows
of N frames (default: all in one row), left to right, top to bottom. All frames must have the
size of the first. The README's strip is the sample demo's reference frames (captured by the
player at 640 x 360, one per part of the demo, by tests/demos/afterglow_frames.py):

    tools/make-strip.py --columns 4 docs/afterglow-strip.png \\
        tests/demos/afterglow/{dawn,pillars-crash,pillars-above,echo,arena,tunnel,farewell,fade}.png
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngfile import read_png, write_png  # noqa: E402


def shrink(image, factor):
    width, height, rows = image
    out_width, out_height = width // factor, height // factor
    area = factor * factor
    out_rows = []
    for y in range(out_height):
        block_rows = rows[y * factor:(y + 1) * factor]
        row = bytearray(out_width * 3)
        for x in range(out_width):
            for channel in range(3):
                total = 0
                for block in block_rows:
                    start = x * factor * 3 + channel
                    total += sum(block[start:start + factor * 3:3])
                row[x * 3 + channel] = (total + area // 2) // area
        out_rows.append(bytes(row))
    return out_width, out_height, out_rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--columns", type=int, default=0)
    parser.add_argument("--shrink", type=int, default=2)
    parser.add_argument("output")
    parser.add_argument("frames", nargs="+")
    options = parser.parse_args()

    images = [shrink(read_png(path), options.shrink) for path in options.frames]
    width, height = images[0][0], images[0][1]
    for path, image in zip(options.frames, images):
        if image[:2] != (width, height):
            sys.exit("%s: the frames differ in size" % path)
    columns = options.columns or len(images)
    count_rows = (len(images) + columns - 1) // columns
    blank = bytes(width * 3)
    rows = []
    for strip_row in range(count_rows):
        frames = images[strip_row * columns:(strip_row + 1) * columns]
        for y in range(height):
            rows.append(b"".join(frame[2][y] for frame in frames) +
                        blank * (columns - len(frames)))
    write_png(options.output, width * columns, height * count_rows, rows)


if __name__ == "__main__":
    main()
