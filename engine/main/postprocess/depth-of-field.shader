:name "postprocess/depth-of-field"
// Depth of field into the multisampled auxiliary target. Each pixel's distance from the camera
// comes from the multisampled depth gDepthBufferSource and the camera projection gProjection;
// its circle of confusion grows with the distance from gPPDofFocusDistance, scaled by
// gPPDofBlur and clamped. A blurred pixel gathers a disc of taps from gGBufferSourceA; a tap in
// front of the pixel only counts where its own blur reaches it, so sharp foreground does not
// bleed into blurred background. Pixels in focus keep their resolved colour (gGBufferSampleCount
// samples).
:output vec4 GBufferTargetA
:global sampler2DMS gGBufferSourceA
:global sampler2DMS gDepthBufferSource
:global float gGBufferSampleCount
:global mat4 gProjection
:global float gPPDofFocusDistance
:global float gPPDofBlur

const int DOF_TAPS = 32;
// Radii in pixels of a 1080-line image; other heights scale them.
const float DOF_PIXELS_PER_BLUR = 1.0;
const float DOF_MAX_RADIUS = 24.0;

// Distance along the view axis of a depth-buffer value under the perspective projection.
float ViewDistance(float depth) {
  float ndc = depth * 2.0 - 1.0;
  return gProjection[2][3] / min(ndc + gProjection[2][2], -1e-6);
}

// Radius in pixels of the blur of a point at `viewDistance`.
float CircleOfConfusion(float viewDistance, float scale) {
  float defocus = abs(1.0 - gPPDofFocusDistance / max(viewDistance, 1e-4));
  return min(max(gPPDofBlur, 0.0) * DOF_PIXELS_PER_BLUR * defocus, DOF_MAX_RADIUS) * scale;
}

SHADER {
  ivec2 size = textureSize(gGBufferSourceA);
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  int samples = SampleCount(gGBufferSampleCount);
  vec3 sharp = ResolveSamples(gGBufferSourceA, pixel, samples);
  float scale = float(size.y) / 1080.0;
  float centerDistance = ViewDistance(texelFetch(gDepthBufferSource, pixel, 0).r);
  float radius = CircleOfConfusion(centerDistance, scale);
  if (radius < 0.5) {
    GBufferTargetA = vec4(sharp, 1.0);
    return;
  }

  // Turning the disc from pixel to pixel hides the copies a wide blur would show; small discs
  // stay still, so that edges near focus do not turn grainy.
  float turn = InterleavedGradientNoise(gl_FragCoord.xy) * TWO_PI * Saturate(radius / 8.0);
  float reach = max(radius, 1.0);
  // A wide blur hides the edges' stair steps: its taps read one sample each.
  int tapSamples = radius > 3.0 ? 1 : samples;
  vec3 sum = sharp;
  float weight = 1.0;
  for (int i = 0; i < DOF_TAPS; ++i) {
    ivec2 at = clamp(pixel + ivec2(round(VogelDisc(i, DOF_TAPS, turn) * reach)), ivec2(0),
                     size - 1);
    float tapDistance = ViewDistance(texelFetch(gDepthBufferSource, at, 0).r);
    float tapReach = CircleOfConfusion(tapDistance, scale) - length(vec2(at - pixel)) + 0.5;
    float tapWeight = tapDistance >= centerDistance ? 1.0 : Saturate(tapReach);
    sum += ResolveSamples(gGBufferSourceA, at, tapSamples) * tapWeight;
    weight += tapWeight;
  }
  // Blurs below a pixel and a half fade in from the sharp image instead of jumping.
  GBufferTargetA = vec4(mix(sharp, sum / weight, Saturate(radius - 0.5)), 1.0);
}
