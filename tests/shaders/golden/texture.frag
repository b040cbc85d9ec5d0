#version 430 core
#define FRAGMENT_SHADER
in vec2 vTexCoord;
layout (location = 0) out vec4 GBufferTargetA;
layout(shared) uniform Uniforms {
  mat4 gTransformation;
};
uniform sampler2D _sampler_1;
uniform sampler2D _sampler_2;
#define albedo_CONNECTED

#define SHADER void _func_1()
const float UBER_SCALE = 1.0;
SHADER {
}
#undef SHADER

#define albedo _sampler_1
#define detail _sampler_2
#define SHADER void _func_2()
SHADER {
#ifdef albedo_CONNECTED
  vec4 color = texture(albedo, vTexCoord);
#else
  vec4 color = vec4(1.0);
#endif
#ifdef detail_CONNECTED
  color *= texture(detail, vTexCoord * 4.0);
#endif
  GBufferTargetA = color;
}
#undef SHADER
#undef albedo
#undef detail

void main() {
  _func_1();
  _func_2();
}
