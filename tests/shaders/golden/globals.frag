#version 430 core
#define FRAGMENT_SHADER
layout (location = 0) out vec4 GBufferTargetA;
layout(shared) uniform Uniforms {
  float gTime;
  mat4 gTransformation;
  vec3 gSkylightColor;
  mat4 gSkylightTransformation;
};
uniform sampler2DMS gGBufferSourceA;
uniform sampler2DShadow gSkylightTexture;

#define SHADER void _func_1()
const float UBER_SCALE = 1.0;
SHADER {
}
#undef SHADER

#define SHADER void _func_2()
SHADER {
  vec4 scene = texelFetch(gGBufferSourceA, ivec2(gl_FragCoord.xy), 0);
  vec4 position = gSkylightTransformation * vec4(scene.xyz, 1.0);
  float lit = texture(gSkylightTexture, position.xyz / position.w);
  GBufferTargetA = vec4(gSkylightColor * lit, 1.0) + scene * fract(gTime);
}
#undef SHADER

void main() {
  _func_1();
  _func_2();
}
