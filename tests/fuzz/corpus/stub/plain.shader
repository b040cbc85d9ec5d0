:name "plain"
:returns vec4
SHADER {
  return vec4(1.0);
}
