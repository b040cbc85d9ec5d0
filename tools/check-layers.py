#!/usr/bin/env python3
"""Fails when a source file includes from a layer above its own.

The engine is built in layers, one folder each under src/, lowest first; a file may include files
of its own layer and of the layers below it, never of one above. OpenGL's header stays in the
sources of the OpenGL layer and the platform layer, so that no other layer sees OpenGL types.

Usage: tools/check-layers.py [repository root]
"""

import pathlib
import re
import sys

# The layers, lowest first. Each is a folder under src/.
LAYERS = ["core", "math", "platform", "graph", "gl", "shaders", "nodes", "render", "timeline",
          "document", "player"]

# System headers only some layers' sources may include: header -> the layers whose .cpp files may.
RESTRICTED_HEADERS = {
    "GL/glew.h": ["gl", "platform"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp")


def layer_of(path):
    """The index of the layer whose folder starts `path` (relative to src/), or None."""
    folder = path.split("/", 1)[0]
    return LAYERS.index(folder) if folder in LAYERS and "/" in path else None


def check(root):
    problems = []
    source = root / "src"
    for file in sorted(source.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES:
            continue
        path = file.relative_to(source).as_posix()
        own = layer_of(path)
        if own is None:
            problems.append(f"src/{path}: not in a layer's folder")
            continue
        for kind, target in INCLUDE.findall(file.read_text(encoding="utf-8")):
            if kind == "<":
                allowed = RESTRICTED_HEADERS.get(target)
                if allowed is not None and not (
                        path.endswith(".cpp") and LAYERS[own] in allowed):
                    problems.append(f"src/{path}: includes <{target}>, which only the .cpp files "
                                    f"of {', '.join(allowed)} may")
                continue
            included = layer_of(target)
            if included is None:
                problems.append(f'src/{path}: includes "{target}", which is in no layer')
            elif included > own:
                problems.append(f'src/{path}: layer "{LAYERS[own]}" includes "{target}" from '
                                f'the higher layer "{LAYERS[included]}"')
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = check(root.resolve())
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) against the layer order {' -> '.join(LAYERS)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
