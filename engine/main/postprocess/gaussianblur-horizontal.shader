:name "postprocess/gaussianblur-horizontal"
// A horizontal 13-tap gaussian step over the blur chain's image, without a threshold. Reads
// the lower-left part of gPPGauss (relative size gPPGaussRelativeSize, texel size
// gPPGaussPixelSize) and draws into a viewport of that same reduced size.
:input vec2 vTexCoord
:output vec4 GBufferTargetA
:global sampler2D gPPGauss
:global vec2 gPPGaussPixelSize
:global vec2 gPPGaussRelativeSize

SHADER {
  vec2 edge = 0.5 * gPPGaussPixelSize;
  vec3 blurred = GaussianBlur(gPPGauss, vTexCoord * gPPGaussRelativeSize,
                              vec2(gPPGaussPixelSize.x, 0.0), edge, gPPGaussRelativeSize - edge,
                              0.0);
  GBufferTargetA = vec4(blurred, 1.0);
}
