:name "material/solid/shadowPass-vertex"
// Places the vertex in the sky light's shadow map (gSkylightTransformation: projection, light
// camera and world matrix). Casters between the light and the near plane of the shadow box are
// flattened onto that plane, so they still cast.
:input vec3 aPosition
:global mat4 gSkylightTransformation

SHADER {
  gl_Position = vec4(aPosition, 1.0) * gSkylightTransformation;
  gl_Position.z = max(gl_Position.z, -gl_Position.w);
}
