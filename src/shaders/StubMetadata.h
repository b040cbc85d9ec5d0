#pragma once

#include <string>
#include <vector>

#include "graph/SlotName.h"
#include "math/ValueType.h"
#include "shaders/GlobalUniform.h"

struct StubParam {
    ValueType type = ValueType::None;
    SlotName name;  // also names the parameter's slot on the stub node
};

// A stage input or output a stub uses.
struct StubVariable {
    ValueType type = ValueType::None;
    std::string name;
};

struct StubGlobal {
    ValueType type = ValueType::None;
    std::string name;
    GlobalUniform member = GlobalUniform::None;
    bool multisample = false;  // declared as sampler2DMS
    bool shadow = false;       // declared as sampler2DShadow
};

// What the analysis of one stub text found. Immutable once made: the builder and the stub node
// share it, and identify parameters by their address in `params`.
struct StubMetadata {
    std::string name;
    ValueType returnType = ValueType::None;
    std::string body;  // the text's body lines, each ended by one LF
    std::vector<StubParam> params;
    std::vector<StubGlobal> globals;
    std::vector<StubVariable> inputs;
    std::vector<StubVariable> outputs;
};
