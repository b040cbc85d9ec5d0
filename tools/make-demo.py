#!/usr/bin/env python3
"""Writes the documents of the sample demo "afterglow".

    tools/make-demo.py [OUTPUT_FOLDER]        (default: demos/afterglow)

Writes OUTPUT_FOLDER/demo.lumo and OUTPUT_FOLDER/loading.lumo. Running it again gives the same
bytes: nodes are numbered in the order this script makes them, keys stand in a fixed order,
numbers are rounded to six significant digits and every random number has its own fixed seed.

The music (tools/make-music.py) is 128 beats per minute, 32 bars = 128 beats:

    bars   beats    part     pictures
    0-7    0-31     intro    "dawn", faded in from black over the first bar: a glowing ring
                             over a grid floor at sunset, the camera closing in over eight
                             bars, the title fading in and out; from beat 16 the kick pulses
                             the ring, the sun and the floor's lines
    8-11   32-47    main     "pillars": a field of grey columns pumping on the kick, the claps
                             and every beat, on a red grid under a red sun; a tracking shot
                             with the kick in the camera
    12-15  48-63    main     the same field from above, orbiting (a second scene over the
                             same drawables, with another camera)
    16-19  64-79    break    "echo": a lone ring in cold light on black leaving feedback
                             trails; it turns in steps that quicken with the snare roll, the
                             trails widen into the drop
    20-23  80-95    drop     "arena": the ring huge on a magenta grid, a circle of cyan columns
                             on the claps, a video wall showing the echo ring (drawn into the
                             square target), embers rising on a second track
    24-27  96-111   drop     "tunnel": flying through a twisting tunnel of orange and violet
                             rings towards an orange sun
    28-31  112-127  finale   "dawn" again from a camera pulling away; the last hit on beat 124
                             flashes, the title returns and everything fades to black at 128

Overlays drawn after post-processing (title, flashes on the crashes, the fade) run on track 7
through the whole movie.
"""

import base64
import json
import math
import os
import random
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOLID_FRAGMENT_STUB = os.path.join(REPO, "engine", "main", "material", "solid",
                                   "solidPass-fragment.shader")
BPM = 128
PI = math.pi


# ------------------------------------------------------------------------------------------------
# Numbers and values as the documents write them
# ------------------------------------------------------------------------------------------------

def num(x):
    """A number rounded to six significant digits; integral values are written as integers."""
    x = float("%.6g" % x)
    if x == int(x) and abs(x) < 1e9:
        return int(x)
    return x


def vec(*components):
    return tuple(float(c) for c in components)


def encode_value(kind, value):
    if kind == "Float":
        return num(value)
    if kind == "String":
        return value
    size = {"Vec2": 2, "Vec3": 3, "Vec4": 4}[kind]
    assert len(value) == size, (kind, value)
    return {axis: num(c) for axis, c in zip("xyzw", value)}


ZERO = {"Float": 0.0, "Vec2": vec(0, 0), "Vec3": vec(0, 0, 0), "Vec4": vec(0, 0, 0, 0),
        "String": ""}

# The value slots of the classes, by slot name; every other named slot is a plain slot that
# only connects. Stub and solid material slots come from the stubs' own ":param" lines.
FLOAT_SLOTS = {
    "Camera": {"Field of view": "Float", "Far Z": "Float", "Near Z": "Float",
               "Distance": "Float", "Target": "Vec3", "Orientation": "Vec3", "Shake": "Float",
               "ShakeTime": "Float", "ShakeSpeed": "Float"},
    "Scene": {"Shadow map size": "Vec3", "Skylight direction": "Vec3",
              "Skylight color": "Vec3", "Ambient factor": "Float", "Shadow spread": "Float",
              "Sample spread": "Float", "DOF enabled": "Float", "DOF focus distance": "Float",
              "DOF blur": "Float"},
    "Drawable": {"Move": "Vec3", "Rotate": "Vec3", "Scale": "Float", "Instances": "Float"},
    "Pass": {"Face mode": "Float", "Blending": "Float"},
    "Clip": {name: "Float" for name in (
        "Start time", "Clip Length", "Track", "Clear color buffer", "Clear depth buffer",
        "Copy to secondary buffer", "After postprocess", "Target square buffer")},
    "Cube": {"SizeX": "Float", "SizeY": "Float", "SizeZ": "Float"},
    "Float To Float": {"X": "Float"},
    "Floats To Vec3": {"X": "Float", "Y": "Float", "Z": "Float"},
    "Floats To Vec4": {"X": "Float", "Y": "Float", "Z": "Float", "W": "Float"},
    "MAdd": {"A": "Float", "B": "Float", "C": "Float"},
    "Float Spline": {name: "Float" for name in (
        "Noise enabled", "Noise velocity", "Beat spike enabled", "Beat spike length",
        "Beat spike easing", "Quantizer freq")},
    "Properties": {"BPM": "Float"},
}

STUB_TYPES = {"float": "Float", "vec2": "Vec2", "vec3": "Vec3", "vec4": "Vec4",
              "sampler2D": "Texture"}


def stub_params(source):
    """The parameters of a stub text, name to value type, from its ":param" lines."""
    params = {}
    for line in source.splitlines():
        words = line.split()
        if len(words) >= 4 and words[0] == ":" and words[1] == "param":
            params[words[3]] = STUB_TYPES.get(words[2], "None")
        elif len(words) >= 3 and words[0] == ":param":
            params[words[2]] = STUB_TYPES.get(words[1], "None")
    return params


# ------------------------------------------------------------------------------------------------
# Builder: nodes, slots, graphs
# ------------------------------------------------------------------------------------------------

class Exposed:
    """A slot setting whose slot is exposed on ghosts (the slot's ghost flag)."""

    def __init__(self, setting):
        self.setting = setting


def exposed(setting):
    return Exposed(setting)


class Node:
    def __init__(self, doc, kind, name, value_slots):
        self.doc = doc
        self.id = doc.next_id
        doc.next_id += 1
        self.kind = kind
        self.name = name
        self.payload = {}
        self.value_slots = value_slots  # slot name -> value type
        self.slots = {}

    def set(self, slot, setting):
        """Connects a node or a list of nodes, or sets a default value; Exposed(...) also sets
        the ghost flag."""
        entry = {}
        if isinstance(setting, Exposed):
            entry["ghost"] = True
            setting = setting.setting
            if slot in self.value_slots:
                kind = self.value_slots[slot]
                assert self.doc.exposed_types.setdefault(slot, kind) == kind, slot
        kind = self.value_slots.get(slot)
        if isinstance(setting, Node):
            entry["connect"] = setting.id
        elif isinstance(setting, list):
            entry["connect"] = [node.id for node in setting]
        elif setting is not None:
            entry["default"] = encode_value(kind, setting)
        # A value slot always carries its default, also when something is connected to it.
        if kind in ZERO and "default" not in entry:
            entry["default"] = encode_value(kind, ZERO[kind])
        self.slots[slot] = entry
        return self

    def entry(self):
        entry = {"node": self.kind, "id": self.id}
        if self.name:
            entry["name"] = self.name
        entry.update(self.payload)
        if self.slots:
            entry["slots"] = self.slots
        return entry


class Document:
    def __init__(self, name):
        self.next_id = 1
        self.nodes = []
        self.exposed_types = {}
        self.current_graph = None
        self.document = self.node("Document", name)
        self.properties = self.node("Properties", "properties", {"BPM": BPM})
        self.movie = self.node("Movie", "movie")
        self.graphs = []
        self.clips = []

    # --- nodes -----------------------------------------------------------------------------

    def node(self, kind, name=None, slots=None, value_slots=None):
        node = Node(self, kind, name, value_slots or FLOAT_SLOTS.get(kind, {}))
        self.nodes.append(node)
        if self.current_graph is not None:
            self.current_graph.members.append(node)
        for slot, setting in (slots or {}).items():
            node.set(slot, setting)
        return node

    def graph(self, name):
        """Starts the graph that the nodes made from now on belong to."""
        self.current_graph = None
        graph = self.node("Graph", name)
        graph.members = []
        self.graphs.append(graph)
        self.current_graph = graph
        return graph

    def ghost(self, original, name, slots):
        """A ghost of `original`; `slots` sets the slots it exposes from upstream."""
        ghost = self.node("ghost", name, value_slots=dict(self.exposed_types))
        ghost.set("Original", original)
        for slot, setting in slots.items():
            assert slot in self.exposed_types or isinstance(setting, Node), slot
            ghost.set(slot, setting)
        return ghost

    # --- values ----------------------------------------------------------------------------

    def float(self, name, value):
        node = self.node("Float", name)
        node.payload["value"] = num(value)
        return node

    def vector(self, name, *components):
        kind = "Vec%d" % len(components)
        node = self.node(kind, name)
        node.payload["value"] = encode_value(kind, vec(*components))
        return node

    def vec3_of(self, name, x=0.0, y=0.0, z=0.0):
        return self.node("Floats To Vec3", name, {"X": x, "Y": y, "Z": z})

    def vec4_of(self, name, x=0.0, y=0.0, z=0.0, w=0.0):
        return self.node("Floats To Vec4", name, {"X": x, "Y": y, "Z": z, "W": w})

    def madd(self, name, a, b, c=0.0):
        return self.node("MAdd", name, {"A": a, "B": b, "C": c})

    def spline(self, name, base, noise=None, spikes=None, quantizer=None):
        """A float spline over the scene time: `base` is a curve (see curve()); `noise`,
        `spikes` and `quantizer` add the optional terms."""
        node = self.node("Float Spline", name)
        node.payload["base"] = curve(base)
        if noise is not None:
            node.payload["noise"] = curve(noise.amplitude)
            node.set("Noise enabled", 1)
            node.set("Noise velocity", noise.velocity)
        if spikes is not None:
            node.payload["beat_spike_frequency"] = curve(spikes.period)
            node.payload["beat_spike_intensity"] = curve(spikes.height)
            node.set("Beat spike enabled", 1)
            node.set("Beat spike length", spikes.length)
            node.set("Beat spike easing", spikes.easing)
        if quantizer is not None:
            node.payload["beat_quantizer"] = curve(quantizer.curve)
            node.set("Quantizer freq", quantizer.step)
        return node

    def stub(self, name, source):
        node = self.node("Stub", name, value_slots=stub_params(source))
        node.payload["source"] = source.strip("\n").replace("\n", "\r\n") + "\r\n"
        return node

    def texture(self, name, width, height, bgra):
        node = self.node("Texture", name)
        assert len(bgra) == width * height * 4
        node.payload.update({"width": width, "height": height, "type": "RGBA8",
                             "base64": base64.b64encode(bytes(bgra)).decode("ascii")})
        return node

    def static_mesh(self, name, mesh):
        node = self.node("Static Mesh", name)
        node.payload.update({"format": mesh.format, "vertexcount": mesh.vertex_count(),
                             "vertices": [num(x) for x in mesh.vertices]})
        if mesh.indices:
            node.payload.update({"indexcount": len(mesh.indices), "indices": mesh.indices})
        return node

    # --- scenes and the timeline ----------------------------------------------------------

    def pass_of(self, name, vertex, fragment, face_mode=0.0, blending=0.0):
        return self.node("Pass", name, {"Vertex shader": vertex, "Fragment shader": fragment,
                                        "Face mode": face_mode, "Blending": blending})

    def material(self, name, solid_pass):
        return self.node("Material", name, {"Solid Pass": solid_pass})

    def solid(self, name, **params):
        node = self.node("Solid Material", name, value_slots=self.solid_params)
        for slot, setting in params.items():
            node.set(slot, setting)
        return node

    def drawable(self, name, mesh=None, material=None, move=None, rotate=None, scale=None,
                 children=None, instances=None):
        node = self.node("Drawable", name)
        for slot, setting in (("Mesh", mesh), ("Material", material), ("Move", move),
                              ("Rotate", rotate), ("Scale", scale), ("Children", children),
                              ("Instances", instances)):
            if setting is not None:
                node.set(slot, setting)
        return node

    def camera(self, name, **settings):
        node = self.node("Camera", name)
        for slot, setting in settings.items():
            node.set(slot.replace("_", " "), setting)
        return node

    def scene(self, name, camera, drawables, **settings):
        node = self.node("Scene", name)
        node.set("Camera", camera)
        node.set("Drawables", drawables)
        for slot, setting in settings.items():
            node.set(slot.replace("_", " "), setting)
        return node

    def clip(self, name, scene, start, length, track, clear=True, copy_to_secondary=False,
             after_postprocess=False, square=False, clear_color=None):
        node = self.node("Clip", name)
        clear_color = clear if clear_color is None else clear_color
        for slot, setting in (("scene", scene), ("Start time", start), ("Clip Length", length),
                              ("Track", track), ("Clear color buffer", float(clear_color)),
                              ("Clear depth buffer", float(clear)),
                              ("Copy to secondary buffer", float(copy_to_secondary)),
                              ("After postprocess", float(after_postprocess)),
                              ("Target square buffer", float(square))):
            node.set(slot, setting)
        self.clips.append(node)
        return node

    # --- output ----------------------------------------------------------------------------

    def text(self):
        self.document.set("graphs", self.graphs)
        self.document.set("movie", self.movie)
        self.document.set("properties", self.properties)
        self.movie.set("clips", self.clips)
        for graph in self.graphs:
            graph.set("nodes", graph.members)
        lines = [json.dumps(node.entry(), ensure_ascii=False) for node in self.nodes]
        return '{"nodes": [\n' + ",\n".join(lines) + "\n]}\n"


# ------------------------------------------------------------------------------------------------
# Spline curves
# ------------------------------------------------------------------------------------------------

class Noise:
    def __init__(self, amplitude, velocity):
        self.amplitude, self.velocity = amplitude, velocity


class Spikes:
    """Beat spikes: one every `period` beats of scene time, `height` high, decaying over
    `length` beats with the exponent `easing`."""

    def __init__(self, height, period=1.0, length=0.5, easing=2.0):
        self.height, self.period, self.length, self.easing = height, period, length, easing


class Quantizer:
    """Adds `curve` sampled at the start of each `step` (a number or a node)."""

    def __init__(self, curve, step):
        self.curve, self.step = curve, step


def point(time, value, linear=False):
    return {"time": num(time), "value": num(value), "autotangent": True, "breakpoint": False,
            "linear": linear}


def curve(spec):
    """A constant, or a list of (time, value) points, smooth; a third element "linear" makes
    the segment that starts at the point straight."""
    if not isinstance(spec, list):
        return [point(0, spec)]
    return [point(p[0], p[1], len(p) > 2 and p[2] == "linear") for p in spec]


def steps(pairs):
    """A curve that holds each value from its time on and jumps at the next time."""
    points = []
    for i, (time, value) in enumerate(pairs):
        if i > 0:
            points.append((time, pairs[i - 1][1], "linear"))
        points.append((time, value, "linear"))
    return points


# ------------------------------------------------------------------------------------------------
# Geometry: vertex format 7 (position, texture coordinate, normal) unless said otherwise;
# triangles run clockwise seen from outside, as the cube's do.
# ------------------------------------------------------------------------------------------------

class Mesh:
    def __init__(self, format, floats_per_vertex):
        self.format = format
        self.floats = floats_per_vertex
        self.vertices = []
        self.indices = []

    def vertex_count(self):
        return len(self.vertices) // self.floats

    def add(self, *floats):
        assert len(floats) == self.floats
        self.vertices.extend(floats)
        return self.vertex_count() - 1

    def position(self, index):
        return self.vertices[index * self.floats:index * self.floats + 3]

    def triangle(self, a, b, c, outside):
        """Adds a, b, c clockwise as seen from the side `outside` points to."""
        pa, pb, pc = self.position(a), self.position(b), self.position(c)
        u = [pb[i] - pa[i] for i in range(3)]
        v = [pc[i] - pa[i] for i in range(3)]
        cross = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        if sum(cross[i] * outside[i] for i in range(3)) > 0:
            b, c = c, b
        self.indices.extend((a, b, c))


def torus(major, minor, around, across):
    """A ring lying in the xz plane around the y axis."""
    mesh = Mesh(7, 8)
    for i in range(around + 1):
        u = 2 * PI * i / around
        for j in range(across + 1):
            v = 2 * PI * j / across
            normal = (math.cos(v) * math.cos(u), math.sin(v), math.cos(v) * math.sin(u))
            radius = major + minor * math.cos(v)
            mesh.add(radius * math.cos(u), minor * math.sin(v), radius * math.sin(u),
                     4.0 * i / around, 1.0 * j / across, *normal)
    for i in range(around):
        for j in range(across):
            a = i * (across + 1) + j
            b, c, d = a + across + 1, a + 1, a + across + 2
            u = 2 * PI * (i + 0.5) / around
            v = 2 * PI * (j + 0.5) / across
            outside = (math.cos(v) * math.cos(u), math.sin(v), math.cos(v) * math.sin(u))
            mesh.triangle(a, b, c, outside)
            mesh.triangle(c, b, d, outside)
    return mesh


def ground_plane(half_size, tiles):
    """A square facing up, its texture repeated `tiles` times along each side."""
    mesh = Mesh(7, 8)
    s = half_size
    for x, z in ((-s, -s), (s, -s), (-s, s), (s, s)):
        mesh.add(x, 0.0, z, tiles * (x + s) / (2 * s), tiles * (z + s) / (2 * s), 0.0, 1.0, 0.0)
    mesh.triangle(0, 1, 2, (0, 1, 0))
    mesh.triangle(2, 1, 3, (0, 1, 0))
    return mesh


def quad():
    """The square -1..1 in the xy plane facing +z, format 3 (position, texture coordinate)."""
    mesh = Mesh(3, 5)
    for x, y in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        mesh.add(x, y, 0.0, (x + 1) / 2, (y + 1) / 2)
    mesh.triangle(0, 1, 2, (0, 0, 1))
    mesh.triangle(2, 1, 3, (0, 0, 1))
    return mesh


# ------------------------------------------------------------------------------------------------
# Pictures: pixels in rows from the bottom (texture coordinate t = 0) up, BGRA
# ------------------------------------------------------------------------------------------------

def grid_tile(size):
    """One tile of the floor: mid-grey concrete with a bright line along two edges."""
    rng = random.Random(1979)
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            line = max(0.0, 1.0 - edge / 2.5) ** 2
            cross = max(0.0, 1.0 - min(abs(x - size / 2), abs(y - size / 2)) / 1.2) * 0.25
            grain = 140 + rng.randint(-12, 12)
            level = int(min(255, grain + (255 - grain) * min(1.0, line + cross)))
            pixels += bytes((level, level, level, 255))
    return pixels


FONT = {  # 5 x 7, rows from the top
    "A": ("01110", "10001", "10001", "11111", "10001", "10001", "10001"),
    "E": ("11111", "10000", "10000", "11110", "10000", "10000", "11111"),
    "F": ("11111", "10000", "10000", "11110", "10000", "10000", "10000"),
    "G": ("01111", "10000", "10000", "10111", "10001", "10001", "01111"),
    "L": ("10000", "10000", "10000", "10000", "10000", "10000", "11111"),
    "O": ("01110", "10001", "10001", "10001", "10001", "10001", "01110"),
    "R": ("11110", "10001", "10001", "11110", "10100", "10010", "10001"),
    "T": ("11111", "00100", "00100", "00100", "00100", "00100", "00100"),
    "W": ("10001", "10001", "10001", "10101", "10101", "10101", "01010"),
}


def title_picture(text, scale, gap, pad):
    """`text` in the block font, white on transparent; returns (width, height, pixels)."""
    columns = len(text) * 5 + (len(text) - 1) * gap + 2 * pad
    rows = 7 + 2 * pad
    lit = set()
    for k, letter in enumerate(text):
        for row, bits in enumerate(FONT[letter]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    lit.add((pad + k * (5 + gap) + col, pad + row))
    width, height = columns * scale, rows * scale
    pixels = bytearray()
    for y in range(height - 1, -1, -1):  # bottom row first
        for x in range(width):
            on = (x // scale, y // scale) in lit
            level = 255 if on else 0
            pixels += bytes((level, level, level, level))
    return width, height, pixels


# ------------------------------------------------------------------------------------------------
# The demo's own shader stubs
# ------------------------------------------------------------------------------------------------

SKY_VERTEX = """
:name "afterglow/sky-vertex"
// A quad over the whole view at the far end of the depth range; passes on the direction of the
// view ray in world space, so the sky turns and shakes with the camera (gCamera, gProjection).
:input vec3 aPosition
:output vec3 vSkyRay
:global mat4 gCamera
:global mat4 gProjection

SHADER {
  vec3 view = vec3(aPosition.x / gProjection[0][0], aPosition.y / gProjection[1][1], -1.0);
  vSkyRay = mat3(gCamera) * view;
  gl_Position = vec4(aPosition.xy, 0.99999, 1.0);
}
"""

SKY_GRADIENT = """
:name "afterglow/sky-gradient"
// The sky's colour by elevation: Horizon at the horizon to Zenith overhead (Haze: below 1 the
// horizon's colour climbs higher), fading to Ground below the horizon.
:returns vec3
:input vec3 vSkyRay
:param vec3 Zenith
:param vec3 Horizon
:param vec3 Ground
:param float Haze

SHADER {
  vec3 ray = normalize(vSkyRay);
  if (ray.y < 0.0) {
    return mix(Horizon, Ground, sqrt(Saturate(-ray.y * 8.0)));
  }
  return mix(Horizon, Zenith, pow(ray.y, max(Haze, 0.05)));
}
"""

SKY_SUN = """
:name "afterglow/sky-sun"
// A sun towards SunDirection on top of Sky: a disc SunSize radians wide that the horizon cuts,
// and a halo; Pulse brightens both (above 1 the disc blooms).
:returns vec3
:input vec3 vSkyRay
:param vec3 Sky
:param vec3 SunDirection
:param vec3 SunColor
:param float SunSize
:param float Pulse

SHADER {
  vec3 ray = normalize(vSkyRay);
  float angle = acos(clamp(dot(ray, normalize(SunDirection)), -1.0, 1.0));
  float disc = (1.0 - smoothstep(SunSize * 0.9, SunSize, angle)) * smoothstep(-0.004, 0.004, ray.y);
  float halo = exp(-angle * 9.0) * 0.45 + exp(-angle * 3.0) * 0.06;
  return Sky + SunColor * (disc * 3.0 + halo) * (1.0 + max(Pulse, 0.0));
}
"""

SKY_BANDS = """
:name "afterglow/sky-bands"
// Thin bright bands in the sky above the horizon, Bands.x to a radian of elevation, drifting
// down at Bands.y per beat (gTime), Amount strong, fading out upwards.
:returns vec3
:input vec3 vSkyRay
:param vec3 Sky
:param vec2 Bands
:param float Amount
:global float gTime

SHADER {
  vec3 ray = normalize(vSkyRay);
  float elevation = asin(clamp(ray.y, -1.0, 1.0));
  float band = fract(elevation * Bands.x + gTime * Bands.y);
  float line = smoothstep(0.0, 0.15, band) * (1.0 - smoothstep(0.15, 0.3, band));
  float fade = step(0.0, elevation) * exp(-elevation * 6.0);
  return Sky * (1.0 + line * fade * Amount);
}
"""

SKY_FRAGMENT = """
:name "afterglow/sky-fragment"
// Writes the sky: Color times Exposure as light, and for the square target's second texture
// the direction towards the sky with a far distance.
:input vec3 vSkyRay
:output vec4 GBufferTargetA
:output vec4 GBufferTargetB
:param vec3 Color
:param float Exposure

SHADER {
  GBufferTargetA = vec4(Color * Exposure, 1.0);
  GBufferTargetB = vec4(-normalize(vSkyRay), 1000.0);
}
"""

SCREEN_VERTEX = """
:name "afterglow/screen-vertex"
// A quad on the screen: centred at Rect.xy (-1..1 across the target), Rect.zw half its width
// and height in units of half the target's height (so its proportions hold on any screen), at
// the depth Depth (-1 near .. 1 far). Passes on the quad's texture coordinate.
:input vec3 aPosition
:input vec2 aTexCoord
:output vec2 vTexCoord
:param vec4 Rect
:param float Depth
:global vec2 gRenderTargetSize

SHADER {
  vTexCoord = aTexCoord;
  vec2 aspect = vec2(gRenderTargetSize.y / max(gRenderTargetSize.x, 1.0), 1.0);
  gl_Position = vec4(Rect.xy + aPosition.xy * Rect.zw * aspect, Depth, 1.0);
}
"""

COLOR_FRAGMENT = """
:name "afterglow/color-fragment"
// Writes Color as it is; the pass's blending mixes it into the target.
:output vec4 GBufferTargetA
:param vec4 Color

SHADER {
  GBufferTargetA = Color;
}
"""

FLASH = """
:name "afterglow/flash"
// A flat colour Amount strong: added, it flashes; blended by alpha, black fades.
:returns vec4
:param vec3 Color
:param float Amount

SHADER {
  return vec4(Color * Amount, Saturate(Amount));
}
"""

TITLE = """
:name "afterglow/title"
// The title from the picture Glyphs in Tint (alpha: how much shows), with a halo taken from a
// blurred level of the picture and a faint scanline flicker.
:returns vec4
:input vec2 vTexCoord
:param sampler2D Glyphs
:param vec4 Tint
:global float gTime

SHADER {
  float core = 0.0;
  float halo = 0.0;
#ifdef Glyphs_CONNECTED
  core = texture(Glyphs, vTexCoord).r;
  halo = textureLod(Glyphs, vTexCoord, 3.0).r;
#endif
  float scan = 0.88 + 0.12 * sin(gl_FragCoord.y * 2.1 + gTime * 3.0);
  vec3 color = Tint.rgb * (core * scan + halo * 0.9);
  return vec4(color, Saturate(max(core, halo * 1.6)) * Tint.a);
}
"""

FEEDBACK = """
:name "afterglow/feedback"
// The echo: the image of the previous frame (gSecondaryTexture, copied by the clip) scaled up by
// Zoom about the centre, turned by Twist radians, tinted and dimmed by Decay. Drawn behind
// everything, it leaves trails that grow outwards.
:output vec4 GBufferTargetA
:param float Decay
:param float Zoom
:param float Twist
:param vec3 Tint
:global sampler2D gSecondaryTexture
:global vec2 gRenderTargetSizeRecip

SHADER {
  vec2 centred = gl_FragCoord.xy * gRenderTargetSizeRecip - 0.5;
  float c = cos(Twist);
  float s = sin(Twist);
  centred = mat2(c, s, -s, c) * centred / max(Zoom, 0.01);
  vec3 echo = textureLod(gSecondaryTexture, centred + 0.5, 0.0).rgb;
  GBufferTargetA = vec4(max(echo, vec3(0.0)) * Tint * Decay, 1.0);
}
"""

PANEL_VERTEX = """
:name "afterglow/panel-vertex"
// A flat panel in the scene: position through gTransformation, texture coordinate passed on.
:input vec3 aPosition
:input vec2 aTexCoord
:output vec2 vTexCoord
:global mat4 gTransformation

SHADER {
  vTexCoord = aTexCoord;
  gl_Position = vec4(aPosition, 1.0) * gTransformation;
}
"""

PANEL_FRAGMENT = """
:name "afterglow/panel"
// A video screen showing the square target (gSquareTexture1) Brightness bright, with scanlines
// and a glowing frame in Frame.
:input vec2 vTexCoord
:output vec4 GBufferTargetA
:param vec3 Frame
:param float Brightness
:global sampler2D gSquareTexture1

SHADER {
  vec3 picture = textureLod(gSquareTexture1, vTexCoord, 0.0).rgb;
  float scan = 0.7 + 0.3 * sin(vTexCoord.y * 480.0);
  vec2 edge = min(vTexCoord, 1.0 - vTexCoord);
  float border = 1.0 - smoothstep(0.012, 0.03, min(edge.x, edge.y));
  GBufferTargetA = vec4(max(picture, vec3(0.0)) * scan * Brightness + Frame * border, 1.0);
}
"""

EMBERS_VERTEX = """
:name "afterglow/embers-vertex"
// Each instance of the draw is one ember facing the camera: it rises from the ground to Height
// and dies out, Rise units per beat (gTime), turning slowly about the y axis between the radii
// Area.x and Area.y; Size is its radius.
:input vec3 aPosition
:input vec2 aTexCoord
:output vec2 vTexCoord
:output float vEmberLife
:param vec2 Area
:param float Height
:param float Rise
:param float Size
:global mat4 gView
:global mat4 gProjection
:global float gTime

SHADER {
  float id = float(gl_InstanceID);
  float speed = 0.6 + 0.8 * Hash12(vec2(id, 4.3));
  float climb = fract(Hash12(vec2(id, 2.9)) + gTime * Rise * speed / max(Height, 1.0));
  float angle = Hash12(vec2(id, 1.7)) * TWO_PI + gTime * 0.04 * speed;
  float radius = mix(Area.x, Area.y, sqrt(Hash12(vec2(id, 9.1))));
  vec3 world = vec3(cos(angle) * radius, climb * Height, sin(angle) * radius);
  vec3 view = (vec4(world, 1.0) * gView).xyz;
  view.xy += aPosition.xy * Size * (0.4 + Hash12(vec2(id, 6.6))) * (1.0 - 0.6 * climb);
  vEmberLife = 1.0 - climb;
  vTexCoord = aTexCoord;
  gl_Position = vec4(view, 1.0) * gProjection;
}
"""

EMBERS_FRAGMENT = """
:name "afterglow/embers-fragment"
// A round, soft ember in Color, brighter by Heat; nothing outside the circle.
:input vec2 vTexCoord
:input float vEmberLife
:output vec4 GBufferTargetA
:param vec3 Color
:param float Heat

SHADER {
  float d = length(vTexCoord * 2.0 - 1.0);
  if (d > 1.0) {
    discard;
  }
  float core = (1.0 - d) * (1.0 - d);
  GBufferTargetA = vec4(Color * (core * vEmberLife * (1.0 + max(Heat, 0.0))), 1.0);
}
"""


# ------------------------------------------------------------------------------------------------
# Timing: every kick from a beat on, in scene time
# ------------------------------------------------------------------------------------------------

KICK = 1.0  # one kick a beat


def kicks(height, start=0.0, end=None, length=0.45, easing=2.2):
    """Spikes of `height` on every beat from `start` (scene time) until `end`."""
    points = [(0, 0.0), (start, height)]
    if end is not None:
        points.append((end, 0.0))
    return Spikes(steps(points), period=KICK, length=length, easing=easing)


def claps(height, beats, length=0.5, easing=1.6):
    """Spikes on the odd beats (the claps) within `beats` of scene time."""
    pairs = [(0, 0.0)]
    for beat in range(beats):
        pairs.append((beat, height if beat % 2 == 1 else 0.0))
    pairs.append((beats, 0.0))
    return Spikes(steps(pairs), period=KICK, length=length, easing=easing)


def ease(*points):
    """A smooth curve through (time, value) points."""
    return list(points)


def line(*points):
    """A straight-segment curve through (time, value) points."""
    return [(t, v, "linear") for t, v in points]


# ------------------------------------------------------------------------------------------------
# The demo
# ------------------------------------------------------------------------------------------------

def make_demo():
    doc = Document("afterglow")
    doc.solid_params = stub_params(open(SOLID_FRAGMENT_STUB, encoding="utf-8").read())

    # --- Shared things: meshes, pictures, time ------------------------------------------------
    doc.graph("assets")
    ring_mesh = doc.static_mesh("ring", torus(6.0, 1.0, 64, 20))
    ground_mesh = doc.static_mesh("ground", ground_plane(220.0, 55.0))
    quad_mesh = doc.static_mesh("quad", quad())
    grid = doc.texture("grid tile", 128, 128, grid_tile(128))
    title_width, title_height, title_pixels = title_picture("AFTERGLOW", 4, 2, 2)
    glyphs = doc.texture("title", title_width, title_height, title_pixels)
    beats = doc.node("Global Time", "beats")
    scene_time = doc.node("Scene Time", "scene time")
    shake_speed = doc.float("shake speed", 3.0)

    # --- The sky: a custom stub graph in a pass of its own, reused by ghosts in every scene ----
    doc.graph("sky")
    sun_direction = doc.vector("sun direction", -0.55, 0.12, -0.83)
    sky_gradient = doc.stub("sky gradient", SKY_GRADIENT)
    sky_gradient.set("Zenith", exposed(vec(0.006, 0.01, 0.05)))
    sky_gradient.set("Horizon", exposed(vec(0.8, 0.2, 0.04)))
    sky_gradient.set("Ground", exposed(vec(0.03, 0.018, 0.02)))
    sky_gradient.set("Haze", doc.float("haze", 0.22))
    sky_pulse = doc.spline("sun pulse", 0.0, spikes=kicks(0.6, start=16))
    sky_sun = doc.stub("sky sun", SKY_SUN)
    sky_sun.set("Sky", sky_gradient)
    sky_sun.set("SunDirection", exposed(sun_direction))
    sky_sun.set("SunColor", exposed(vec(1.0, 0.55, 0.2)))
    sky_sun.set("SunSize", doc.float("sun size", 0.06))
    sky_sun.set("Pulse", exposed(sky_pulse))
    sky_bands = doc.stub("sky bands", SKY_BANDS)
    sky_bands.set("Sky", sky_sun)
    sky_bands.set("Bands", doc.vector("band spacing and drift", 40.0, -0.125))
    sky_bands.set("Amount", exposed(doc.madd("band strength", 0.3, 1.0, 0.1)))
    sky_fragment = doc.stub("sky fragment", SKY_FRAGMENT)
    sky_fragment.set("Color", sky_bands)
    sky_fragment.set("Exposure", doc.float("sky exposure", 1.0))
    sky_vertex = doc.stub("sky vertex", SKY_VERTEX)
    sky_pass = doc.pass_of("sky pass", sky_vertex, sky_fragment, face_mode=0.5, blending=1.0)
    sky = doc.drawable("sky", mesh=quad_mesh, material=doc.material("sky", sky_pass))

    # --- The floor: the grid tile on a large plane; ghosts recolour it ------------------------
    floor_material = doc.solid("grid floor", Texture=grid, Gloss=0.55, Specular=0.35, Rim=0.0)
    floor_material.set("Color", exposed(vec(0.45, 0.22, 0.09)))
    floor_material.set("Glow", exposed(doc.spline("floor glow dawn", ease((0, 0.0), (16, 0.35)),
                                                  spikes=kicks(1.2, start=16))))
    ground = doc.drawable("floor", mesh=ground_mesh, material=floor_material)

    # --- The ring: the generated torus ---------------------------------------------------------
    doc.graph("ring")
    ring_glow = doc.spline("ring glow dawn", ease((0, 0.0), (14, 0.9), (16, 0.8)),
                           spikes=kicks(1.8, start=16))
    ring_material = doc.solid("ember ring", Color=vec(1.0, 0.42, 0.1), Gloss=0.75,
                              Specular=0.6, Rim=0.6)
    ring_material.set("Glow", exposed(ring_glow))
    ring_spin = doc.madd("ring spin", beats, 0.03, 0.0)
    ring_turn = doc.vec3_of("ring standing, turning", x=PI / 2, y=ring_spin)
    ring = doc.drawable("ring", mesh=ring_mesh, material=ring_material, rotate=ring_turn,
                        move=vec(0, 9.5, 0), scale=0.35)

    # --- Dawn (the intro; the finale shows it again) ---------------------------------------------
    doc.graph("dawn")
    stone = doc.solid("dark stone", Color=vec(0.2, 0.17, 0.19), Gloss=0.25, Specular=0.15,
                      Rim=0.15)
    cube_block = doc.node("HalfCube", "block")
    ruins = []
    rng = random.Random(2024)
    for k, (x, z, size) in enumerate(((-17, -10, 2.2), (16, -14, 2.6), (-24, 9, 1.6),
                                     (11, 13, 1.2), (25, 4, 1.9), (-6, -24, 2.9))):
        ruins.append(doc.drawable("block %d" % (k + 1), mesh=cube_block, material=stone,
                                  move=vec(x, 0, z), scale=size,
                                  rotate=vec(0, rng.uniform(-0.25, 0.25), 0)))
    dawn_distance = doc.spline("dawn distance", ease((0, 78), (32, 40)))
    dawn_camera = doc.camera(
        "dawn camera", Target=vec(0, 8.5, 0), Distance=dawn_distance,
        Orientation=doc.vec3_of("dawn angles",
                                x=doc.spline("dawn pitch", ease((0, 0.03), (32, 0.13))),
                                y=doc.spline("dawn yaw", ease((0, -0.3), (32, -0.72)),
                                             noise=Noise(0.012, 0.6))),
        Field_of_view=0.72, Far_Z=900, Shake=doc.spline("dawn shake", 0.0,
                                                         spikes=kicks(0.12, start=16)),
        ShakeTime=scene_time, ShakeSpeed=shake_speed)
    dawn_light = dict(Skylight_direction=sun_direction, Skylight_color=vec(2.2, 1.3, 0.7),
                      Ambient_factor=0.3, Shadow_map_size=vec(42, 42, 90), Shadow_spread=6,
                      DOF_enabled=1, DOF_blur=18)
    dawn = doc.scene("dawn", dawn_camera, [sky, ground, ring] + ruins, **dawn_light,
                     DOF_focus_distance=doc.node("Float To Float", "focus on the ring",
                                                 {"X": dawn_distance}))

    # --- Pillars (main part) ----------------------------------------------------------------
    doc.graph("pillars")
    pillar_sky = doc.ghost(sky, "red night sky", {
        "Zenith": vec(0.0, 0.0, 0.0), "Horizon": vec(0.6, 0.03, 0.03),
        "Ground": vec(0.02, 0.0, 0.0), "SunColor": vec(1.0, 0.12, 0.08),
        "SunDirection": doc.vector("red sun", 0.75, 0.02, -0.66),
        "Pulse": doc.spline("red sun pulse", 0.2, spikes=kicks(1.2)),
        "Amount": 1.5})
    pillar_floor = doc.ghost(ground, "red grid", {
        "Color": vec(0.5, 0.05, 0.04),
        "Glow": doc.spline("red grid glow", 0.2, spikes=kicks(1.5))})
    concrete = doc.solid("concrete", Color=vec(0.55, 0.53, 0.5), Gloss=0.35, Specular=0.25,
                         Rim=0.35)
    # Three column heights: on the kick, on the claps, and stepping on every beat.
    heights = [
        doc.spline("column kick", 4.0, spikes=kicks(3.0, length=0.6, easing=3.0)),
        doc.spline("column clap", 3.0, spikes=claps(4.0, 32, length=0.8)),
        doc.spline("column steps", 3.0, quantizer=Quantizer(
            curve=[(b, 2.0 + 6.0 * (0.5 + 0.5 * math.sin(b * 1.7)), "linear")
                   for b in range(0, 33)], step=1.0)),
    ]
    columns = [doc.node("Cube", "column %s" % which, {"SizeX": 1.7, "SizeY": height,
                                                      "SizeZ": 1.7})
               for which, height in zip(("kick", "clap", "steps"), heights)]
    row_columns = [doc.drawable("column %d" % (k + 1), mesh=columns[k % 3], material=concrete,
                                move=vec(-24 + 8 * k, 0, 0)) for k in range(7)]
    row = doc.drawable("row", children=row_columns)
    row.set("Move", exposed(vec(0, 0, -24)))
    rows = [row] + [doc.ghost(row, "row %d" % (k + 2),
                              {"Move": vec(4 * (k % 2), 0, -16 + 8 * k)}) for k in range(6)]
    track_camera = doc.camera(
        "tracking camera", Distance=42, Field_of_view=0.85,
        Target=doc.vec3_of("tracking target", x=doc.spline("track x", line((0, -22), (16, 22))),
                           y=4.0, z=doc.spline("track z", ease((0, 10), (16, -6)))),
        Orientation=doc.vec3_of("tracking angles", x=0.34,
                                y=doc.spline("tracking yaw", ease((0, 0.55), (16, 0.85)),
                                             noise=Noise(0.015, 0.5))),
        Shake=doc.spline("pillar shake", 0.06, spikes=kicks(0.3)), ShakeTime=scene_time,
        ShakeSpeed=shake_speed)
    pillar_light = dict(Skylight_direction=doc.vector("low red light", 0.75, 0.32, -0.58),
                        Skylight_color=vec(2.4, 1.9, 1.7), Ambient_factor=0.25,
                        Shadow_map_size=vec(40, 40, 90), Shadow_spread=5)
    pillars = doc.scene("pillars", track_camera, [pillar_sky, pillar_floor] + rows,
                        **pillar_light)
    orbit_camera = doc.camera(
        "orbit camera", Target=vec(0, 0, 0), Field_of_view=0.85,
        Distance=doc.spline("orbit distance", ease((0, 70), (16, 52))),
        Orientation=doc.vec3_of("orbit angles",
                                x=doc.spline("orbit pitch", ease((0, 0.95), (16, 0.7))),
                                y=doc.spline("orbit yaw", line((0, -0.9), (16, 0.5)))),
        Shake=doc.spline("orbit shake", 0.05, spikes=kicks(0.22)), ShakeTime=scene_time,
        ShakeSpeed=shake_speed)
    pillars_above = doc.scene("pillars from above", orbit_camera,
                              [pillar_sky, pillar_floor] + rows, **pillar_light)

    # --- Echo (break) -----------------------------------------------------------------------
    doc.graph("echo")
    ice = doc.solid("ice", Color=vec(0.55, 0.85, 1.0), Gloss=0.85, Specular=0.9, Rim=1.2)
    ice.set("Glow", doc.spline("ice glow", ease((0, 0.25), (8, 0.6), (16, 2.2))))
    # Turns in steps: every beat, then with the snare roll every half and quarter beat.
    snare_steps = doc.spline("snare roll steps", steps([(0, 1.0), (8, 0.5), (12, 0.25)]))
    echo_turn = doc.vec3_of(
        "echo turns",
        x=doc.spline("echo tumble", 0.4, quantizer=Quantizer(
            curve=line((0, 0.0), (16, 4 * PI)), step=snare_steps)),
        y=doc.spline("echo drift", line((0, 0.0), (16, 1.4)), noise=Noise(0.15, 0.3)),
        z=0.3)
    echo_ring = doc.drawable("echo ring", mesh=ring_mesh, material=ice, rotate=echo_turn)
    feedback = doc.stub("feedback", FEEDBACK)
    feedback.set("Decay", doc.float("echo decay", 0.88))
    feedback.set("Zoom", doc.spline("echo zoom", ease((0, 1.008), (12, 1.02), (16, 1.06))))
    feedback.set("Twist", doc.spline("echo twist", ease((0, 0.004), (16, 0.03))))
    feedback.set("Tint", doc.vector("echo tint", 0.75, 0.95, 1.1))
    backdrop_vertex = doc.stub("backdrop vertex", SCREEN_VERTEX)
    backdrop_vertex.set("Rect", doc.vector("whole screen", 0, 0, 4, 1))
    backdrop_vertex.set("Depth", 0.99998)
    echo_pass = doc.pass_of("echo pass", backdrop_vertex, feedback, face_mode=0.5, blending=1.0)
    echo_backdrop = doc.drawable("echo of the last frame", mesh=quad_mesh,
                                 material=doc.material("echo", echo_pass))
    echo_camera = doc.camera("echo camera", Distance=doc.spline("echo distance",
                                                                ease((0, 34), (16, 26))),
                             Orientation=vec(0.1, 0, 0), Field_of_view=0.8)
    echo = doc.scene("echo", echo_camera, [echo_backdrop, echo_ring],
                     Skylight_direction=vec(0.2, 1.0, 0.4), Skylight_color=vec(0.9, 1.2, 1.6),
                     Ambient_factor=0.3)
    monitor_camera = doc.camera("monitor camera", Distance=24, Orientation=vec(0.3, 0.5, 0),
                                Field_of_view=0.75)
    monitor = doc.scene("monitor feed", monitor_camera, [echo_ring],
                        Skylight_direction=vec(-0.4, 0.8, 0.5), Skylight_color=vec(1.0, 1.4, 2.0),
                        Ambient_factor=0.4)

    # --- Arena (first half of the drop) -------------------------------------------------------
    doc.graph("arena")
    arena_sky = doc.ghost(sky, "violet sky", {
        "Zenith": vec(0.01, 0.0, 0.03), "Horizon": vec(0.5, 0.03, 0.35),
        "Ground": vec(0.02, 0.0, 0.03), "SunColor": vec(0.2, 0.7, 1.0),
        "SunDirection": doc.vector("cyan moon", 0.2, 0.28, -0.94),
        "Pulse": doc.spline("moon pulse", 0.5, spikes=kicks(2.0)), "Amount": 2.0})
    arena_floor = doc.ghost(ground, "magenta grid", {
        "Color": vec(0.5, 0.05, 0.34),
        "Glow": doc.spline("magenta grid glow", 0.3, spikes=kicks(2.0))})
    big_ring = doc.drawable("big ring stand", move=vec(0, -5, 0), scale=0.8, children=[
        doc.ghost(ring, "big ring", {
            "Glow": doc.spline("big ring glow", 0.8, spikes=kicks(3.0, length=0.5))})])
    neon = doc.solid("neon", Color=vec(0.1, 0.75, 1.0), Gloss=0.6, Specular=0.5, Rim=0.4)
    neon.set("Glow", doc.spline("neon on the claps", 0.3, spikes=claps(4.5, 16)))
    arena_column = doc.drawable(
        "arena column", material=neon,
        mesh=doc.node("Cube", "arena column", {
            "SizeX": 0.8, "SizeZ": 0.8, "SizeY": doc.spline("arena column height", 9.0,
                                                            spikes=claps(5.0, 16, length=0.9))}))
    arena_column.set("Move", exposed(vec(0, 0, 26)))
    arena_columns = [arena_column] + [
        doc.ghost(arena_column, "arena column %d" % (k + 1),
                  {"Move": vec(26 * math.sin(k * PI / 6), 0, 26 * math.cos(k * PI / 6))})
        for k in range(1, 12)]
    panel_fragment = doc.stub("panel", PANEL_FRAGMENT)
    panel_fragment.set("Frame", vec(1.6, 0.15, 1.1))
    panel_fragment.set("Brightness", doc.spline("panel flicker", 1.6, noise=Noise(0.25, 8.0)))
    panel_material = doc.material("video wall", doc.pass_of(
        "panel pass", doc.stub("panel vertex", PANEL_VERTEX), panel_fragment, face_mode=0.5,
        blending=1.0))
    panel = doc.drawable("panel", mesh=quad_mesh, material=panel_material, scale=3.0)
    panel.set("Move", exposed(vec(0, 12, -42)))
    panel.set("Rotate", exposed(vec(0, 0, 0)))
    panels = [doc.ghost(panel, "panel %d" % (k + 1),
                        {"Move": vec(42 * math.sin(a), 12, -42 * math.cos(a)),
                         "Rotate": vec(0, -a, 0)})
              for k, a in enumerate((-0.8, -0.4, 0.4, 0.8))]
    arena_camera = doc.camera(
        "arena camera", Target=vec(0, 11, 0), Field_of_view=0.95,
        Distance=doc.spline("arena distance", ease((0, 62), (16, 46))),
        Orientation=doc.vec3_of("arena angles",
                                x=doc.spline("arena pitch", ease((0, 0.12), (16, 0.26))),
                                y=doc.spline("arena yaw", ease((0, -0.75), (16, 0.75)),
                                             noise=Noise(0.01, 0.8))),
        Shake=doc.spline("arena shake", 0.08, spikes=kicks(0.45)), ShakeTime=scene_time,
        ShakeSpeed=shake_speed)
    arena_focus = doc.node("Float To Float", "focus on the big ring",
                           {"X": doc.spline("arena focus", ease((0, 62), (16, 46)))})
    arena_light = doc.vector("arena light", 0.3, 0.75, -0.6)
    arena = doc.scene("arena", arena_camera,
                      [arena_sky, arena_floor, big_ring, panel] + panels + arena_columns,
                      Skylight_direction=arena_light, Skylight_color=vec(1.5, 1.3, 1.9),
                      Ambient_factor=0.35, Shadow_map_size=vec(48, 48, 100), Shadow_spread=7,
                      DOF_enabled=1, DOF_focus_distance=arena_focus, DOF_blur=20)
    embers_fragment = doc.stub("embers", EMBERS_FRAGMENT)
    embers_fragment.set("Color", vec(1.0, 0.35, 0.8))
    embers_fragment.set("Heat", doc.spline("embers heat", 0.5, spikes=kicks(2.0)))
    embers_vertex = doc.stub("embers vertex", EMBERS_VERTEX)
    embers_vertex.set("Area", doc.vector("embers area", 6.0, 38.0))
    embers_vertex.set("Height", 34.0)
    embers_vertex.set("Rise", doc.float("embers rise", 3.0))
    embers_vertex.set("Size", 0.22)
    embers = doc.drawable("embers", mesh=quad_mesh, instances=700,
                          material=doc.material("embers", doc.pass_of(
                              "embers pass", embers_vertex, embers_fragment, face_mode=0.5,
                              blending=0.5)))
    embers_layer = doc.scene("embers over the arena", arena_camera, [embers],
                             DOF_enabled=1, DOF_focus_distance=arena_focus, DOF_blur=20)

    # --- Tunnel (second half of the drop) ----------------------------------------------------
    doc.graph("tunnel")
    tunnel_sky = doc.ghost(sky, "tunnel sky", {
        "Zenith": vec(0.03, 0.0, 0.08), "Horizon": vec(0.9, 0.25, 0.05),
        "Ground": vec(0.03, 0.0, 0.06), "SunColor": vec(1.0, 0.45, 0.1),
        "SunDirection": doc.vector("sun ahead", 0.0, 0.03, -1.0),
        "Pulse": doc.spline("tunnel sun pulse", 1.0, spikes=kicks(2.5)), "Amount": 0.8})
    hot = doc.solid("hot ring", Color=vec(1.0, 0.3, 0.04), Gloss=0.7, Specular=0.5, Rim=0.5)
    hot.set("Glow", doc.spline("hot glow", 0.2, spikes=kicks(1.2)))
    violet = doc.solid("violet ring", Color=vec(0.16, 0.05, 0.32), Gloss=0.85, Specular=0.9,
                       Rim=0.8)
    # Each ring leans back; the twist turns every step a little further about the axis, so the
    # leaning rings wind along the tunnel in a helix that turns with the music.
    twist = doc.vec3_of("twist", z=doc.spline("tunnel twist", ease((0, 0.3), (8, 0.7),
                                                                   (16, -0.2))))
    segment = None
    for k in reversed(range(14)):
        ring_k = doc.drawable("tunnel ring %d" % (k + 1), mesh=ring_mesh,
                              material=hot if k % 2 == 0 else violet,
                              rotate=vec(PI / 2 + 0.35, 0, 0), scale=0.7)
        segment = doc.drawable("tunnel step %d" % (k + 1), move=vec(0, 0, -13),
                               rotate=twist, children=[ring_k] + ([segment] if segment else []))
    tunnel_camera = doc.camera(
        "tunnel camera", Distance=4, Field_of_view=1.15, Far_Z=900,
        Target=doc.vec3_of("flight", x=doc.spline("flight sway", 0.0, noise=Noise(0.8, 0.4)),
                           y=doc.spline("flight bob", 0.0, noise=Noise(0.6, 0.35)),
                           z=doc.spline("flight", line((0, 0), (16, -104)))),
        Orientation=doc.vec3_of("flight angles", x=doc.spline("flight pitch", 0.02,
                                                              noise=Noise(0.02, 0.5))),
        Shake=doc.spline("flight shake", 0.1, spikes=kicks(0.5)), ShakeTime=scene_time,
        ShakeSpeed=shake_speed)
    tunnel = doc.scene("tunnel", tunnel_camera, [tunnel_sky, segment],
                       Skylight_direction=doc.vector("light from ahead", 0.25, 0.45, -1.0),
                       Skylight_color=vec(1.8, 1.0, 0.6), Ambient_factor=0.3,
                       Shadow_map_size=vec(30, 30, 120), Shadow_spread=5, DOF_enabled=1,
                       DOF_focus_distance=22, DOF_blur=5)

    # --- Finale: dawn again from a camera pulling away ---------------------------------------
    doc.graph("finale")
    finale_distance = doc.spline("finale distance", ease((0, 44), (16, 96)))
    finale_camera = doc.camera(
        "finale camera", Target=vec(0, 8.5, 0), Distance=finale_distance, Field_of_view=0.72,
        Far_Z=900,
        Orientation=doc.vec3_of("finale angles",
                                x=doc.spline("finale pitch", ease((0, 0.08), (16, 0.3))),
                                y=doc.spline("finale yaw", ease((0, -0.45), (16, -0.85)))),
        Shake=doc.spline("finale shake", 0.0, spikes=kicks(0.2, end=13)), ShakeTime=scene_time,
        ShakeSpeed=shake_speed)
    farewell_ring = doc.ghost(ring, "ring, farewell", {
        "Glow": doc.spline("ring glow farewell", line((0, 1.2), (12, 1.2), (12.5, 3.0), (16, 0)),
                           spikes=kicks(3.0, end=13, length=0.5))})
    farewell_floor = doc.ghost(ground, "amber grid, farewell", {
        "Color": vec(0.45, 0.22, 0.09),
        "Glow": doc.spline("floor glow farewell", line((0, 0.6), (13, 0.6), (16, 0)),
                           spikes=kicks(1.6, end=13))})
    finale = doc.scene("farewell", finale_camera, [sky, farewell_floor, farewell_ring] + ruins,
                       **dawn_light,
                       DOF_focus_distance=doc.node("Float To Float", "focus on the ring, farewell",
                                                   {"X": finale_distance}))

    # --- Overlays drawn on the finished frame: title, flashes, fade -------------------------
    doc.graph("overlay")
    title_vertex = doc.stub("title place", SCREEN_VERTEX)
    title_vertex.set("Rect", doc.vector("title rectangle", 0, -0.52,
                                        0.075 * title_width / title_height, 0.075))
    title_vertex.set("Depth", 0.2)
    title = doc.stub("title", TITLE)
    title.set("Glyphs", glyphs)
    title.set("Tint", doc.vec4_of("title tint", 1.0, 0.78, 0.55, doc.spline("title shows", line(
        (0, 0), (8, 0), (12, 1), (26, 1), (30, 0), (124.5, 0), (126, 0.9), (128, 0.9)))))
    title_fragment = doc.stub("title colour", COLOR_FRAGMENT)
    title_fragment.set("Color", title)
    title_drawable = doc.drawable("title", mesh=quad_mesh, material=doc.material(
        "title", doc.pass_of("title pass", title_vertex, title_fragment, face_mode=0.5)))
    flash_vertex = doc.stub("flash place", SCREEN_VERTEX)
    flash_vertex.set("Rect", doc.vector("whole screen, flash", 0, 0, 4, 1))
    flash_vertex.set("Depth", exposed(0.0))
    flash = doc.stub("flash", FLASH)
    flash.set("Color", exposed(vec(1.0, 0.92, 0.85)))
    flashes = [(0, 0)]
    for crash, strength in ((32, 0.45), (80, 0.6), (96, 0.5), (124, 0.65)):
        flashes += [(crash, 0), (crash, strength), (crash + 0.25, strength * 0.35), (crash + 1, 0)]
    flash.set("Amount", exposed(doc.spline("crash flashes", line(*flashes))))
    flash_fragment = doc.stub("flash colour", COLOR_FRAGMENT)
    flash_fragment.set("Color", flash)
    flash_pass = doc.pass_of("flash pass", flash_vertex, flash_fragment, face_mode=0.5)
    flash_pass.set("Blending", exposed(0.5))
    flash_drawable = doc.drawable("flash", mesh=quad_mesh, material=doc.material("flash",
                                                                                 flash_pass))
    fade = doc.ghost(flash_drawable, "fade to black", {
        "Blending": 0.0, "Depth": -0.2, "Color": vec(0, 0, 0),
        "Amount": doc.spline("fade", line((0, 1), (4, 0), (124.5, 0), (127.5, 1), (128, 1)))})
    overlay_camera = doc.camera("overlay camera")
    overlay = doc.scene("overlay", overlay_camera, [title_drawable, flash_drawable, fade])

    # --- The timeline ----------------------------------------------------------------------
    doc.graph("timeline")
    doc.clip("dawn", dawn, 0, 32, track=1)
    doc.clip("pillars", pillars, 32, 16, track=1)
    doc.clip("pillars from above", pillars_above, 48, 16, track=1)
    doc.clip("echo", echo, 64, 16, track=1, copy_to_secondary=True)
    doc.clip("monitor feed", monitor, 80, 16, track=0, square=True)
    doc.clip("arena", arena, 80, 16, track=1)
    doc.clip("embers", embers_layer, 80, 16, track=2, clear=False)
    doc.clip("tunnel", tunnel, 96, 16, track=1)
    doc.clip("farewell", finale, 112, 16, track=1)
    doc.clip("overlay", overlay, 0, 128, track=7, after_postprocess=True, clear=True,
             clear_color=False)

    # --- Values that no slot reads: a note of the demo's facts --------------------------------
    doc.graph("notes")
    doc.node("String", "afterglow - 128 BPM, A minor, 32 bars")
    doc.node("Uint", "format version")
    doc.node("Matrix", "identity")
    return doc


def make_loading():
    """A thin glowing bar on black."""
    doc = Document("afterglow loading")
    doc.solid_params = stub_params(open(SOLID_FRAGMENT_STUB, encoding="utf-8").read())
    doc.graph("loading")
    bar = doc.drawable("bar", mesh=doc.node("Cube", "bar", {"SizeX": 7, "SizeY": 0.18,
                                                            "SizeZ": 0.18}),
                       material=doc.solid("amber light", Color=vec(1.0, 0.45, 0.12), Glow=4.0))
    camera = doc.camera("camera", Distance=30, Field_of_view=0.8)
    scene = doc.scene("loading", camera, [bar], Ambient_factor=0.2)
    doc.graph("timeline")
    doc.clip("loading", scene, 0, 1, track=0)
    return doc


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "demos", "afterglow")
    os.makedirs(folder, exist_ok=True)
    for name, doc in (("demo.lumo", make_demo()), ("loading.lumo", make_loading())):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as out:
            out.write(doc.text())


if __name__ == "__main__":
    main()
