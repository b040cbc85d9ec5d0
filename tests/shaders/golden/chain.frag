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

#define SHADER vec4 _func_2()
SHADER {
  return vec4(0.2, 0.4, 0.6, 1.0);
}
#undef SHADER

#define SHADER vec4 _func_3(vec4 color)
SHADER {
  return color * 0.5;
}
#undef SHADER

#define SHADER void _func_4(vec4 color, vec4 glow)
SHADER {
  GBufferTargetA = color + glow * 0.1;
}
#undef SHADER

void main() {
  _func_1();
  vec4 _var_2 = _func_2();
  vec4 _var_3 = _func_3(_var_2);
  _func_4(_var_3, _var_2);
}
