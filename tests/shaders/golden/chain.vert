#version 430 core
#define VERTEX_SHADER
in vec3 aPosition;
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
  gl_Position = gTransformation * vec4(aPosition, UBER_SCALE);
}
#undef SHADER

void main() {
  _func_1();
  _func_2();
}
