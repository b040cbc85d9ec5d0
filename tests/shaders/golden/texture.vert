#version 430 core
#define VERTEX_SHADER
in vec3 aPosition;
in vec2 aTexCoord;
out vec2 vTexCoord;
layout(shared) uniform Uniforms {
  mat4 gTransformation;
};
uniform sampler2D _sampler_1;
uniform sampler2D _sampler_2;

#define SHADER void _func_1()
const float UBER_SCALE = 1.0;
SHADER {
}
#undef SHADER

#define SHADER void _func_2()
SHADER {
  vTexCoord = aTexCoord;
  gl_Position = gTransformation * vec4(aPosition, 1.0);
}
#undef SHADER

void main() {
  _func_1();
  _func_2();
}
