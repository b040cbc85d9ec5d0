#version 430 core
#define FRAGMENT_SHADER
layout (location = 0) out vec4 GBufferTargetA;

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
// A number in [0, 1) per pixel whose neighbours differ as much as possible: turning a sample
// pattern by it from pixel to pixel trades banding for a fine, even grain.
float InterleavedGradientNoise(vec2 pixel) {
  return fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));
}
// Point `index` of `count` points spread evenly over the unit disc (a golden-angle spiral),
// turned by `turn` radians. The first points lie near the centre.
vec2 VogelDisc(int index, int count, float turn) {
  float radius = sqrt((float(index) + 0.5) / float(count));
  float angle = float(index) * 2.39996323 + turn;
  return radius * vec2(cos(angle), sin(angle));
}
// The sample count of a multisampled image as the renderer publishes it, as a loop bound.
int SampleCount(float published) { return clamp(int(published + 0.5), 1, 8); }
// The average of the first `count` samples of one pixel.
vec3 ResolveSamples(sampler2DMS image, ivec2 pixel, int count) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < count; ++i) {
    sum += texelFetch(image, pixel, i).rgb;
  }
  return sum / float(count);
}
// What of a colour lies above `threshold`, with a soft knee below it so that bloom fades in;
// a threshold of 0 or less keeps the whole colour. Very bright values are capped first, so a
// stray spike cannot flood the blur.
vec3 BrightPart(vec3 color, float threshold) {
  if (threshold <= 0.0) {
    return color;
  }
  color = clamp(color, vec3(0.0), vec3(64.0));
  float knee = 0.5 * threshold;
  float brightness = max(color.r, max(color.g, color.b));
  float soft = clamp(brightness - threshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee);
  return color * (max(soft, brightness - threshold) / max(brightness, 1e-4));
}
// A 13-tap gaussian (sigma 2 texels, so that even a very bright spot fades out before the
// kernel ends): the weights of offsets 0 to 6, summing to 1 over -6..6.
const int GAUSS_RADIUS = 6;
const float GAUSS_WEIGHTS[7] = float[7](0.19967563, 0.17621312, 0.12110939, 0.06482519,
                                        0.02702316, 0.00877313, 0.00221820);
// One separable gaussian step at `uv` along `texelStep`, reading only inside the rectangle
// `low`..`high` of texel centres (the part of the image that holds the picture); each tap keeps
// its BrightPart above `threshold`.
vec3 GaussianBlur(sampler2D image, vec2 uv, vec2 texelStep, vec2 low, vec2 high, float threshold) {
  vec3 sum = vec3(0.0);
  for (int i = -GAUSS_RADIUS; i <= GAUSS_RADIUS; ++i) {
    vec2 at = clamp(uv + float(i) * texelStep, low, high);
    sum += BrightPart(textureLod(image, at, 0.0).rgb, threshold) * GAUSS_WEIGHTS[abs(i)];
  }
  return sum;
}
// The depth, in shadow-map units, of one shadow-map texel's width along the light. The skylight
// transformation's first row gives shadow-map x per object unit and its third row depth per
// object unit, so the world scale cancels out.
float ShadowTexelDepth(mat4 skylightTransformation, float textureSizeRecip) {
  return textureSizeRecip * length(skylightTransformation[2].xyz) /
         max(length(skylightTransformation[0].xyz), 1e-6);
}
// Nothing to do per invocation; the call keeps the library part of every program.
SHADER {
}
#undef SHADER

#define SHADER void _func_2()
SHADER {
  vec3 color = Saturate(vec3(sin(gl_FragCoord.x * PI / 64.0)));
  float grain = Hash12(gl_FragCoord.xy) * 0.05;
  GBufferTargetA = vec4(color + grain, Luminance(color));
}
#undef SHADER

void main() {
  _func_1();
  _func_2();
}
