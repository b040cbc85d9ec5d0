#version 430 core
#define FRAGMENT_SHADER
layout (location = 0) out vec4 GBufferTargetA;
layout(shared) uniform Uniforms {
  mat4 gTransformation;
  float _uniform_1;
  vec3 _uniform_2;
  float _uniform_3;
};

#define SHADER void _func_1()
const float UBER_SCALE = 1.0;
SHADER {
}
#undef SHADER

#define SHADER void _func_2(vec3 color, float amount, float unfed)
SHADER {
  GBufferTargetA = vec4(color * amount, unfed);
}
#undef SHADER

void main() {
  _func_1();
  _func_2(_uniform_2, _uniform_1, _uniform_3);
}
