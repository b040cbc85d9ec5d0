:name "postprocess/fullscreen-vertex"
// The full-screen quad of post-processing: its corners (-1..1) are already in clip space.
// Passes the texture coordinate (0..1 across the viewport) on as vTexCoord. Reads no globals.
:input vec3 aPosition
:input vec2 aTexCoord
:output vec2 vTexCoord

SHADER {
  vTexCoord = aTexCoord;
  gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
