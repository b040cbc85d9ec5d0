#version 430 core
#define VERTEX_SHADER
in vec3 aPosition;

#define SHADER void _func_1()
// Every generated program calls this stub first, in both stages, so what it defines is in
// scope for every later stub: shared constants and small helpers.
const float PI = 3.14159265358979;
const float TWO_PI = 6.28318530717959;
const float HALF_PI = 1.57079632679490;
float Saturate(float x) { return clamp(x, 0.0, 1.0); }
vec2 Saturate(vec2 x) { return clamp(x, vec2(0.0), vec2(1.0)); }
vec3 Saturate(vec3 x) { return clamp(x, vec3(0.0), vec3(1.0)); }
vec4 Saturate(vec4 x) { return clamp(x, vec4(0.0), vec4(1.0)); }
// Relative luminance of a linear RGB colour (Rec. 709 weights).
float Luminance(vec3 color) { return dot(color, vec3(0.2126, 0.7152, 0.0722)); }
// A repeatable pseudo-random number in [0, 1) for a 2D seed.
float Hash12(vec2 seed) {
  vec3 p = fract(vec3(seed.xyx) * 0.1031);
  p += dot(p, p.yzx + 33.33);
  return fract((p.x + p.y) * p.z);
}
// Nothing to do per invocation; the call keeps the library part of every program.
SHADER {
}
#undef SHADER

#define SHADER void _func_2()
SHADER {
  gl_Position = vec4(aPosition, 1.0);
}
#undef SHADER

void main() {
  _func_1();
  _func_2();
}
