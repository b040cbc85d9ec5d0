#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shaders/ShaderSource.h"
#include "shaders/StubNode.h"

// Turns a vertex stub graph and a fragment stub graph into one GLSL program: each stub becomes a
// function called from `main` after the stubs it depends on, each value node feeding a parameter
// a uniform-block member or a sampler uniform, each global a stub reads a declaration under its
// own name. Every stage includes the library stub "uber" first. A builder runs once, in its
// constructor; a failed step ends the build with an Error line and keeps what was written.
class ShaderBuilder {
public:
    // Null (and an Error line) when a stub node is missing; otherwise a source, even after a
    // failed build, whose texts then fail to compile.
    static std::shared_ptr<ShaderSource> FromStubs(const std::shared_ptr<StubNode>& vertex,
                                                   const std::shared_ptr<StubNode>& fragment);

    ShaderBuilder(const std::shared_ptr<StubNode>& vertex,
                  const std::shared_ptr<StubNode>& fragment);

    // The GLSL name of a value type; a sampler's flags choose its kind.
    static std::string GetTypeString(ValueType type, bool multisample, bool shadow);

private:
    struct StubReference {
        std::string variableName;  // "_var_" and the stub's number in the stage
        std::string functionName;  // "_func_" and the same number
        ValueType returnType = ValueType::None;
    };

    struct ValueReference {
        std::string name;  // "_uniform_" or "_sampler_" and a number
        ValueType type = ValueType::None;
    };

    struct InOutVariable {
        ValueType type = ValueType::None;
        std::string name;
        int location = -1;
    };

    // The value nodes of a program by identity, in the order they were first met, so that the
    // generated text is the same from run to run.
    class ValueReferences {
    public:
        void Put(const NodePtr& node, ValueType type);
        const ValueReference& At(const Node* node) const;  // aborts the build when missing
        std::vector<std::pair<NodePtr, ValueReference>>& Entries() { return entries; }

    private:
        std::vector<std::pair<NodePtr, ValueReference>> entries;
        std::unordered_map<const Node*, size_t> index;
    };

    struct ShaderStage {
        bool vertex = false;
        std::vector<NodePtr> nodes;  // each after everything it depends on
        std::unordered_map<const Node*, StubReference> stubReferences;
        std::vector<std::string> defines;
        std::string text;
        std::map<std::string, InOutVariable> inputs;  // byte-wise name order
        std::vector<InOutVariable> outputs;
    };

    using VisitedSet = std::unordered_set<const Node*>;

    void Build();
    void TraverseStage(const NodePtr& stub, ShaderStage& stage);
    void TraverseDependencies(const NodePtr& start, ShaderStage& stage, VisitedSet& visited);
    void AddGlobalsToDependencies(ShaderStage& stage);
    void AssignNames();
    void AddValueBindings();

    void GenerateStage(ShaderStage& stage);
    void CollectInputsAndOutputs(const StubNode& stub, ShaderStage& stage);
    void GenerateSourceHeader(ShaderStage& stage);
    void GenerateSourceFunctions(ShaderStage& stage);
    void GenerateSourceMain(ShaderStage& stage);
    std::string GetArgument(const StubNode::ParamSlot& entry, const ShaderStage& stage) const;

    std::shared_ptr<StubNode> vertexStub;
    std::shared_ptr<StubNode> fragmentStub;
    ShaderStage vertexStage;
    ShaderStage fragmentStage;
    ValueReferences uniformValues;
    ValueReferences samplerValues;
    std::set<GlobalUniform> globalsUsed;
    std::vector<UniformBinding> uniformBindings;
    std::vector<SamplerBinding> samplerBindings;
};
