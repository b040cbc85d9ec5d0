#version 430 core
#define VERTEX_SHADER
in vec3 aPosition;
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

#define SHADER vec3 _func_2()
SHADER {
  return aPosition + vec3(0.0, sin(gTime), 0.0);
}
#undef SHADER

#define SHADER void _func_3(vec3 position)
SHADER {
  gl_Position = gTransformation * vec4(position, 1.0 + 0.0 * gTime);
}
#undef SHADER

void main() {
  _func_1();
  vec3 _var_2 = _func_2();
  _func_3(_var_2);
}
