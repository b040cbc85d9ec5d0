:name "postprocess/gaussianblur-blend-msaa"
// The composite onto the screen. Resolves the multisampled scene gGBufferSourceA by averaging
// its gGBufferSampleCount samples, adds the blurred bright parts (the lower-left part of
// gPPGauss, relative size gPPGaussRelativeSize, texel size gPPGaussPixelSize) as bloom, maps
// the linear HDR light to the 0..1 of the screen with a filmic curve, darkens the corners a
// little and encodes gamma for the 8-bit framebuffer.
:input vec2 vTexCoord
:output vec4 GBufferTargetA
:global sampler2DMS gGBufferSourceA
:global float gGBufferSampleCount
:global sampler2D gPPGauss
:global vec2 gPPGaussPixelSize
:global vec2 gPPGaussRelativeSize

const float BLOOM_STRENGTH = 0.6;
// The curve expects light scaled so that mid grey (0.18) lands near 0.11.
const float EXPOSURE = 0.6;
const float VIGNETTE = 0.3;

// A fit of the ACES filmic curve: a gentle toe, highlights rolling off towards white.
vec3 ToneMap(vec3 x) {
  return Saturate((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14));
}

SHADER {
  vec3 light = ResolveSamples(gGBufferSourceA, ivec2(gl_FragCoord.xy),
                              SampleCount(gGBufferSampleCount));
  vec2 edge = 0.5 * gPPGaussPixelSize;
  vec2 bloomAt = clamp(vTexCoord * gPPGaussRelativeSize, edge, gPPGaussRelativeSize - edge);
  light = max(light, vec3(0.0)) + texture(gPPGauss, bloomAt).rgb * BLOOM_STRENGTH;

  vec3 mapped = ToneMap(light * EXPOSURE);
  float corner = Saturate(length(vTexCoord - 0.5) * 1.41421356);
  mapped *= 1.0 - VIGNETTE * corner * corner * corner;
  GBufferTargetA = vec4(pow(mapped, vec3(1.0 / 2.2)), 1.0);
}
