:name "material/solid/solidPass-vertex"
// The visible pass of a solid material: the vertex to clip space (gTransformation), and for the
// fragment stage its world position and normal (gWorld), the direction to the eye (from the
// rigid camera matrix gCamera), the texture coordinate and the position in the sky light's
// shadow map (gSkylightTransformation). Matrices arrive untransposed, so a point multiplies them
// from the left. Inputs a mesh lacks read 0.
:input vec3 aPosition
:input vec2 aTexCoord
:input vec3 aNormal
:output vec3 vWorldPosition
:output vec3 vWorldNormal
:output vec3 vToEye
:output vec2 vTexCoord
:output vec4 vSkylightPosition
:global mat4 gWorld
:global mat4 gCamera
:global mat4 gTransformation
:global mat4 gSkylightTransformation

SHADER {
  vec4 position = vec4(aPosition, 1.0);
  vWorldPosition = (position * gWorld).xyz;
  vWorldNormal = (vec4(aNormal, 0.0) * gWorld).xyz;
  // The camera matrix is a rotation R and a translation t: the eye sits at -transpose(R) t.
  vec3 eye = -(mat3(gCamera) * vec3(gCamera[0].w, gCamera[1].w, gCamera[2].w));
  vToEye = eye - vWorldPosition;
  vTexCoord = aTexCoord;

  vSkylightPosition = position * gSkylightTransformation;
  gl_Position = position * gTransformation;
}
