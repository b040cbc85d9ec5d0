#!/usr/bin/env python3
"""Fails when a source file includes from a layer above its own.

The engine is built in layers, lowest first; a file may include files of its own layer and of
the layers below it, never of one above. Layers are folders, except that player/ holds both the
lowest layer (the logger and the services every layer uses) and the highest (the stub scan and
the player's main loop). OpenGL's header stays in the sources of the OpenGL layer and the
platform layer, so that no other layer sees OpenGL types.

Usage: tools/check-layers.py [repository root]
"""

import pathlib
import re
import sys

# Lowest first: (layer, the paths it holds). A path ending in "/" holds the files directly in
# that folder; any other path is a file without its extension.
LAYERS = [
    ("logger", ["player/Logger", "player/LogDeferral", "player/LogPrefix", "player/CallbackSet",
                "player/ProcessWide", "player/System"]),
    ("platform", ["platform/"]),
    ("math", ["render/math/"]),
    ("graph", ["graph/"]),
    ("gl", ["render/gl/"]),
    ("shaders", ["shaders/"]),
    ("nodes", ["nodes/"]),
    ("render", ["render/"]),
    ("timeline", ["timeline/"]),
    ("document", ["document/"]),
    ("player", ["player/"]),
]

# Includes that run against the order on purpose: (including file, included file, why). None
# today; an entry here is a debt to pay back, not a permission.
EXCEPTIONS = []

# System headers only some layers' sources may include: header -> the folders whose .cpp files
# may.
RESTRICTED_HEADERS = {
    "GL/glew.h": ["render/gl/", "platform/"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp")


def layer_of(path):
    """The index of the layer that holds `path` (relative, with "/"), or None outside them. A
    file named in a layer belongs to it whatever its folder's layer."""
    stem = path.rsplit(".", 1)[0]
    for index, (_, members) in enumerate(LAYERS):
        if stem in members:
            return index
    folder = path.rsplit("/", 1)[0] + "/" if "/" in path else ""
    for index, (_, members) in enumerate(LAYERS):
        if folder in members:
            return index
    return None


def check(root):
    problems = []
    exceptions = {(source, target) for source, target, _ in EXCEPTIONS}
    for file in sorted(root.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES:
            continue
        path = file.relative_to(root).as_posix()
        own = layer_of(path)
        if own is None:
            continue  # tests, benchmarks, tools and build folders are not layered
        for kind, target in INCLUDE.findall(file.read_text(encoding="utf-8")):
            if kind == "<":
                allowed = RESTRICTED_HEADERS.get(target)
                if allowed is not None and not (
                        path.endswith(".cpp") and any(path.startswith(a) for a in allowed)):
                    problems.append(f"{path}: includes <{target}>, which only the .cpp files "
                                    f"of {', '.join(allowed)} may")
                continue
            included = layer_of(target)
            if included is None or included <= own or (path, target) in exceptions:
                continue
            problems.append(f'{path}: layer "{LAYERS[own][0]}" includes "{target}" from the '
                            f'higher layer "{LAYERS[included][0]}"')
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = check(root.resolve())
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        order = " -> ".join(name for name, _ in LAYERS)
        print(f"{len(problems)} include(s) against the layer order {order}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
