:name "globals"
:global float gTime
:global sampler2DMS gGBufferSourceA
:global sampler2DShadow gSkylightTexture
:global vec4 gSkylightColor
:global float "gTime"
:global mat4 gView x y
