#pragma once

#include <string>
#include <vector>

#include "graph/Node.h"
#include "math/ValueType.h"
#include "shaders/GlobalUniform.h"

// Where the value of one member of the uniform block "Uniforms" comes from: a global (`member`,
// no node) or a value node (`member` None).
struct UniformBinding {
    std::string name;
    NodePtr node;
    GlobalUniform member = GlobalUniform::None;
    ValueType type = ValueType::None;
};

// Where the texture of one sampler uniform comes from, as for UniformBinding.
struct SamplerBinding {
    std::string name;
    NodePtr node;
    GlobalUniform member = GlobalUniform::None;
    bool multisample = false;
    bool shadow = false;
};

// One generated program: its two stage texts and the bindings a pass needs to feed it. Globals
// come first in both lists, then node values. After a failed build the texts hold what was
// written until then.
struct ShaderSource {
    std::vector<UniformBinding> uniformBindings;
    std::vector<SamplerBinding> samplerBindings;
    std::string vertexText;
    std::string fragmentText;
};
