#version 430 core
#define FRAGMENT_SHADER
layout (location = 0) out vec4 GBufferTargetA;
layout(shared) uniform Uniforms {
  mat4 gTransformation;
};

#define SHADER void _func_1()
const float UBER_SCALE = 1.0;
SHADER {
}
#undef SHADER

#define SHADER void _func_2()
SHADER {
  GBufferTargetA = vec4(1.0, 0.5, 0.25, 1.0);
}
#undef SHADER

void main() {
  _func_1();
  _func_2();
}
