:name "material/solid/shadowPass-fragment"
// The shadow map holds depth only. The depth is pulled towards the light by one texel's worth
// (gSkylightTransformation, gSkylightTextureSizeRecip) and by the surface's own slope, as a
// polygon offset would: the faces that land in the map are those turned away from the light,
// and the bottom of a box lies in the plane of the floor it stands on; pulled forward, it keeps
// that floor in the box's shadow right up to its foot.
:global mat4 gSkylightTransformation
:global float gSkylightTextureSizeRecip

const float CASTER_OFFSET_TEXELS = 1.0;
const float CASTER_OFFSET_SLOPE = 1.5;

SHADER {
  float depth = gl_FragCoord.z;
  float slope = max(abs(dFdx(depth)), abs(dFdy(depth)));
  float texel = ShadowTexelDepth(gSkylightTransformation, gSkylightTextureSizeRecip);
  gl_FragDepth = max(depth - CASTER_OFFSET_TEXELS * texel - CASTER_OFFSET_SLOPE * slope, 0.0);
}
