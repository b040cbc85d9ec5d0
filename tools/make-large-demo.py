#!/usr/bin/env python3
"""Writes a demo folder whose document holds one large shape, for timing loads and checks.

    tools/make-large-demo.py clips N FOLDER     a movie of N clips over eight tracks, each showing
                                                one small scene, in no order of start time
    tools/make-large-demo.py chain N FOLDER     a scene whose one drawable heads a chain of N
                                                drawables, each the child of the one before,
                                                listed parent first

FOLDER gets demo.lumo and a link "engine" to the repository's engine folder; it has no music and
no loading document (the player reports both and goes on). The same arguments give the same bytes.
"""

import os
import random
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def head(extra_ids):
    """The document, its graph, movie and properties (ids 1 to 4) and a scene with a camera and
    a cube (ids 5 to 7). `extra_ids` are listed by the graph too."""
    listed = ", ".join(str(i) for i in [3, 4, 5, 6, 7] + extra_ids)
    return [
        '{"node": "Document", "id": 1, "slots": {"graphs": {"connect": [2]}, '
        '"movie": {"connect": 3}, "properties": {"connect": 4}}}',
        '{"node": "Graph", "id": 2, "slots": {"nodes": {"connect": [%s]}}}' % listed,
        None,  # the movie, written by the caller
        '{"node": "Properties", "id": 4, "slots": {"BPM": {"default": 120}}}',
        None,  # the scene, written by the caller
        '{"node": "Camera", "id": 6, "slots": {"Distance": {"default": 8}}}',
        '{"node": "Cube", "id": 7}',
    ]


def clips(count):
    first = 100
    ids = list(range(first, first + count))
    entries = head(ids)
    entries[2] = '{"node": "Movie", "id": 3, "slots": {"clips": {"connect": [%s]}}}' % (
        ", ".join(str(i) for i in ids))
    entries[4] = '{"node": "Scene", "id": 5, "slots": {"Camera": {"connect": 6}}}'
    rng = random.Random(count)
    for i in ids:
        start = rng.randrange(0, 4 * count) / 4.0
        entries.append(
            '{"node": "Clip", "id": %d, "slots": {"scene": {"connect": 5}, '
            '"Start time": {"default": %g}, "Clip Length": {"default": 0.25}, '
            '"Track": {"default": %d}, "Clear color buffer": {"default": 1}, '
            '"Clear depth buffer": {"default": 1}}}' % (i, start, rng.randrange(8)))
    return entries


def chain(count):
    first = 100
    ids = list(range(first, first + count))
    entries = head(ids + [8])
    entries[2] = '{"node": "Movie", "id": 3, "slots": {"clips": {"connect": [8]}}}'
    entries[4] = ('{"node": "Scene", "id": 5, "slots": {"Drawables": {"connect": [%d]}, '
                  '"Camera": {"connect": 6}}}' % first)
    entries.append('{"node": "Clip", "id": 8, "slots": {"scene": {"connect": 5}, '
                   '"Clip Length": {"default": 4}, "Clear color buffer": {"default": 1}, '
                   '"Clear depth buffer": {"default": 1}}}')
    for i in ids:
        children = ', "Children": {"connect": [%d]}' % (i + 1) if i + 1 < first + count else ""
        entries.append('{"node": "Drawable", "id": %d, "slots": {"Move": {"default": '
                       '{"x": 0, "y": 0.01, "z": 0}}%s}}' % (i, children))
    return entries


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("clips", "chain"):
        sys.exit(__doc__)
    shape, count, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    entries = clips(count) if shape == "clips" else chain(count)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "demo.lumo"), "w") as out:
        out.write('{"nodes": [\n ' + ",\n ".join(entries) + "\n]}\n")
    link = os.path.join(folder, "engine")
    if not os.path.lexists(link):
        os.symlink(os.path.join(REPO, "engine"), link)


if __name__ == "__main__":
    main()
