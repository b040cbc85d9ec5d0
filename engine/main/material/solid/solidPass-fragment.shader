:name "material/solid/solidPass-fragment"
// A solid surface lit by the sky light: diffuse light from gSkylightDirection (pointing towards
// the light) in gSkylightColor, softened at the shadow's edge by filtering the shadow map
// gSkylightTexture (a depth comparison sampler) over a turned disc of taps whose radius follows
// gSkylightSpread and whose turn from pixel to pixel follows gSkylightSampleSpread, in texels of
// gSkylightTextureSizeRecip, each tap's depth following the surface's plane; a sky and ground
// ambient scaled by gSkylightAmbient; one specular highlight; a rim at the silhouette;
// self-illumination. Writes linear, unclamped light into
// GBufferTargetA, and the world normal with the distance to the eye into GBufferTargetB for
// effects that read the square target's second texture.
//
// Parameters, each 0 when nothing feeds it:
//   Color     surface colour, linear (black gives a black surface that still shines)
//   Texture   colour map, sRGB; Color tints it, a black Color leaves it as it is
//   Gloss     0 broad, soft sheen .. 1 small, hot highlight
//   Specular  strength of the highlight and of the sky's reflection; 0 none, 1 lacquer
//   Rim       light along the silhouette, in the light's colour; 0 none
//   Glow      self-illumination as a multiple of the colour; above 1 it blooms
:input vec3 vWorldPosition
:input vec3 vWorldNormal
:input vec3 vToEye
:input vec2 vTexCoord
:input vec4 vSkylightPosition
:output vec4 GBufferTargetA
:output vec4 GBufferTargetB
:param vec3 Color
:param sampler2D Texture
:param float Gloss
:param float Specular
:param float Rim
:param float Glow
:global sampler2DShadow gSkylightTexture
:global float gSkylightTextureSizeRecip
:global mat4 gSkylightTransformation
:global vec3 gSkylightDirection
:global vec3 gSkylightColor
:global float gSkylightAmbient
:global float gSkylightSpread
:global float gSkylightSampleSpread

const int SHADOW_TAPS = 12;
const float SHADOW_BIAS_TEXELS = 0.5;
const float SHADOW_MAX_SLOPE = 8.0;
const vec3 SKY_TINT = vec3(0.85, 0.95, 1.15);
const vec3 GROUND_TINT = vec3(0.42, 0.36, 0.32);

// How the surface's depth in the shadow map changes per unit of shadow-map coordinate, from the
// screen derivatives of its shadow-map position (both taken on the same triangle). Zero where
// the surface is seen edge-on from the light or from the eye.
vec2 ShadowDepthSlope(vec3 dx, vec3 dy, float texelDepth) {
  float det = dx.x * dy.y - dx.y * dy.x;
  if (abs(det) <= 1e-6 * length(dx.xy) * length(dy.xy)) {
    return vec2(0.0);
  }
  vec2 slope = vec2(dy.y * dx.z - dx.y * dy.z, dx.x * dy.z - dy.x * dx.z) / det;
  float limit = SHADOW_MAX_SLOPE * texelDepth / gSkylightTextureSizeRecip;
  float size = length(slope);
  return size > limit ? slope * (limit / size) : slope;
}

// The share of sky light that reaches a point at `at` in the shadow map (x, y and depth, 0..1);
// points outside the shadow box are lit. Each tap's depth follows the surface's plane to where
// the tap lies, so a surface never shadows itself (no acne) and needs only half a texel of bias
// (no shadow lifted off its caster).
float SkylightShadow(vec3 at, vec2 depthSlope, float texelDepth) {
  if (any(lessThan(at, vec3(0.0))) || any(greaterThan(at, vec3(1.0)))) {
    return 1.0;
  }
  float texel = gSkylightTextureSizeRecip;
  float radius = max(gSkylightSpread, 0.0) * 0.5;
  float turn = InterleavedGradientNoise(gl_FragCoord.xy) * TWO_PI *
               Saturate(gSkylightSampleSpread * 0.2);
  float reference = at.z - SHADOW_BIAS_TEXELS * texelDepth;
  float lit = 0.0;
  for (int i = 0; i < SHADOW_TAPS; ++i) {
    vec2 offset = VogelDisc(i, SHADOW_TAPS, turn) * (radius * texel);
    vec3 tap = vec3(at.xy + offset, reference + dot(depthSlope, offset));
    lit += textureLod(gSkylightTexture, tap, 0.0);
  }
  return lit / float(SHADOW_TAPS);
}

// The interpolated normal, or for a mesh without normals the face's own, turned to the eye.
vec3 SurfaceNormal(vec3 toEye) {
  vec3 face = cross(dFdx(vWorldPosition), dFdy(vWorldPosition));
  if (dot(vWorldNormal, vWorldNormal) > 1e-12) {
    return normalize(vWorldNormal);
  }
  face = normalize(face);
  return dot(face, toEye) < 0.0 ? -face : face;
}

vec3 Albedo(vec3 color) {
  color = max(color, vec3(0.0));
#ifdef Texture_CONNECTED
  vec3 texel = pow(texture(Texture, vTexCoord).rgb, vec3(2.2));
  return texel * (any(greaterThan(color, vec3(0.0))) ? color : vec3(1.0));
#else
  return color;
#endif
}

SHADER {
  vec3 toEye = normalize(vToEye);
  vec3 normal = SurfaceNormal(toEye);
  vec3 toLight = vec3(0.0, 1.0, 0.0);
  if (dot(gSkylightDirection, gSkylightDirection) > 0.0) {
    toLight = normalize(gSkylightDirection);
  }
  vec3 albedo = Albedo(Color);

  vec3 shadowAt = vSkylightPosition.xyz / vSkylightPosition.w * 0.5 + 0.5;
  float texelDepth = ShadowTexelDepth(gSkylightTransformation, gSkylightTextureSizeRecip);
  vec2 depthSlope = ShadowDepthSlope(dFdx(shadowAt), dFdy(shadowAt), texelDepth);
  float nDotL = dot(normal, toLight);
  float shadow = nDotL > 0.0 ? SkylightShadow(shadowAt, depthSlope, texelDepth) : 0.0;
  vec3 direct = gSkylightColor * (max(nDotL, 0.0) * shadow);

  vec3 sky = gSkylightColor * SKY_TINT * gSkylightAmbient;
  vec3 ground = gSkylightColor * GROUND_TINT * gSkylightAmbient;
  // The sky is brighter towards the sun: sides turned from it stay apart from each other.
  vec3 ambient = mix(ground, sky, normal.y * 0.5 + 0.5) * (0.7 + 0.3 * dot(normal, toLight));

  // Normalised Blinn-Phong with a Schlick fresnel.
  float specular = max(Specular, 0.0);
  vec3 halfway = normalize(toLight + toEye);
  float exponent = exp2(1.0 + 11.0 * Saturate(Gloss));
  float fresnel = 0.08 + 0.92 * pow(1.0 - Saturate(dot(toEye, halfway)), 5.0);
  float highlight = specular * fresnel * (exponent + 8.0) / (8.0 * PI) *
                    pow(Saturate(dot(normal, halfway)), exponent);

  float edge = 1.0 - Saturate(dot(normal, toEye));
  vec3 mirrored = reflect(-toEye, normal);
  vec3 skyReflection = mix(ground, sky, mirrored.y * 0.5 + 0.5) * specular *
                       (0.08 + 0.92 * pow(edge, 5.0));
  // Strongest where the light comes from behind the surface, as a rim light would.
  float backLight = 0.35 + 0.65 * Saturate(dot(-toEye, toLight));
  vec3 rim = gSkylightColor * (max(Rim, 0.0) * backLight * pow(edge, 4.0));

  vec3 light = albedo * (direct + ambient) + direct * highlight + skyReflection + rim +
               albedo * max(Glow, 0.0);
  GBufferTargetA = vec4(light, 1.0);
  GBufferTargetB = vec4(normal, length(vToEye));
}
