#version 430 core
#define FRAGMENT_SHADER
in vec3 VTint;
in vec3 vNormal;
layout (location = 1) out vec4 GBufferTargetB;
layout (location = 0) out vec4 GBufferTargetA;
out float GBufferTargetE;
layout(shared) uniform Uniforms {
  mat4 gTransformation;
};

#define SHADER void _func_1()
const float UBER_SCALE = 1.0;
SHADER {
}
#undef SHADER

#define SHADER float _func_2()
SHADER {
  GBufferTargetB = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0);
  return 1.0;
}
#undef SHADER

#define SHADER void _func_3(float coverage)
SHADER {
  GBufferTargetA = vec4(VTint, coverage);
  GBufferTargetE = vNormal.z;
}
#undef SHADER

void main() {
  _func_1();
  float _var_2 = _func_2();
  _func_3(_var_2);
}
