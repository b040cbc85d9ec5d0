#version 430 core
#define VERTEX_SHADER
in vec3 aPosition;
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

#define SHADER void _func_2(float amount)
SHADER {
  gl_Position = gTransformation * vec4(aPosition * amount, 1.0);
}
#undef SHADER

void main() {
  _func_1();
  _func_2(_uniform_1);
}
