:name "postprocess/gaussianblur-horizontal-first"
// First step of the bloom blur: keeps only what is brighter than about 1.0 (soft knee) and
// blurs it horizontally with a 13-tap gaussian. Reads the downsampled image from the lower-left
// part of gPPGauss (relative size gPPGaussRelativeSize, texel size gPPGaussPixelSize) and draws
// into a viewport of that same reduced size.
:input vec2 vTexCoord
:output vec4 GBufferTargetA
:global sampler2D gPPGauss
:global vec2 gPPGaussPixelSize
:global vec2 gPPGaussRelativeSize

const float BLOOM_THRESHOLD = 1.0;

SHADER {
  vec2 edge = 0.5 * gPPGaussPixelSize;
  vec3 blurred = GaussianBlur(gPPGauss, vTexCoord * gPPGaussRelativeSize,
                              vec2(gPPGaussPixelSize.x, 0.0), edge, gPPGaussRelativeSize - edge,
                              BLOOM_THRESHOLD);
  GBufferTargetA = vec4(blurred, 1.0);
}
