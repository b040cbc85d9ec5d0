#version 430 core
#define VERTEX_SHADER
in vec3 aNormal;
in vec3 aPosition;
out vec3 vNormal;
out vec3 VTint;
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
  vNormal = aNormal;
  VTint = vec3(0.5);
  gl_Position = gTransformation * vec4(aPosition, 1.0);
}
#undef SHADER

void main() {
  _func_1();
  _func_2();
}
