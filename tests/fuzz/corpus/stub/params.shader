:name "params"
:param float amount = 0.5 // default
:param vec3 color
:param sampler2D albedo
:param mat4 bones
:output vec4 GBufferTargetB
:input vec2 vTexCoord
SHADER {
#ifdef albedo_CONNECTED
  GBufferTargetB = texture(albedo, vTexCoord);
#endif
}
