#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gl/RenderState.h"
#include "gl/ShaderProgram.h"
#include "graph/Node.h"
#include "graph/TypedSlot.h"
#include "graph/ValueSlot.h"
#include "shaders/GlobalValues.h"
#include "shaders/ShaderSource.h"
#include "shaders/StubNode.h"

// One GPU program and the render state that goes with it. A change in its stub graph rebuilds
// the shader source at once (BuildShaderSource, from OnMessage); the next Evaluate compiles it
// (Operate); every draw calls Apply, which sets the render state, fills the uniform block from
// the graph's value nodes and the renderer's globals, uploads it and binds the textures.
//
// A new value of a node feeding a parameter only reaches dependants as OutputChanged: values are
// read at every Apply, never baked into the program.
//
// A pass is wired one stub slot at a time, so a build with a stub missing is normal while it is
// made and is not reported then. A stub that is still missing when the pass is evaluated (or
// applied, which evaluates) is a real fault: it is reported once, until the stub slots change.
// The pass is therefore always ready for evaluation, even with an empty stub slot.
class Pass : public Node {
public:
    Pass();
    ~Pass() override;

    // Compiles the current source; run by Evaluate.
    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    // Rebuilds the source from the two stub slots and remakes the hidden slots that keep the
    // pass a dependant of every value node the program reads. Leaves the pass without a program.
    void BuildShaderSource();

    // When the next Evaluate will compile, lets the driver start on the program now (where it
    // compiles in threads of its own); that Evaluate then only collects it. Logs nothing.
    void SubmitProgram() const;

    // Prepares the GPU for one draw: evaluates the pass (compiling when the source was rebuilt),
    // then, with a program, render state, uniform block and samplers. Binds nothing without one.
    void Apply(const GlobalValues& values);

    // Callers evaluate the pass, test this, and only then call Apply and read the attributes.
    bool HasProgram() const { return program != nullptr; }
    // The vertex inputs of the compiled program; empty without one.
    const std::vector<VertexAttribute>& GetAttributes() const;

    TypedSlot<StubNode>& GetVertexShaderSlot() { return vertexShader; }
    TypedSlot<StubNode>& GetFragmentShaderSlot() { return fragmentShader; }
    // Not addressable by name: made at construction to hold the library's "uber".
    TypedSlot<StubNode>& GetUberShaderSlot() { return uberShader; }
    // Above 0.666 culls back faces, above 0.333 nothing, else front faces.
    ValueSlot<ValueType::Float>& GetFaceModeSlot() { return faceMode; }
    // Above 0.666 no blending, above 0.333 additive, else by alpha.
    ValueSlot<ValueType::Float>& GetBlendingSlot() { return blending; }

    // The state the last Apply handed to the OpenGL layer.
    const RenderState& GetRenderState() const { return renderState; }
    // On from the start; only passes made in code turn it off (full-screen passes).
    void SetDepthTest(bool enabled) { renderState.depthTest = enabled; }
    // None before the first build and when a stub slot is empty.
    const std::shared_ptr<ShaderSource>& GetShaderSource() const { return source; }

private:
    struct UniformPair {
        UniformBlockMember member;
        UniformBinding binding;
    };
    struct SamplerPair {
        SamplerUniform sampler;
        SamplerBinding binding;
    };

    bool IsStubSlot(const Slot* slot) const;
    void ReportMissingStub();
    void ReleaseProgram();
    static std::shared_ptr<ShaderProgram> AcquireProgram(const ShaderSource& built);
    static std::vector<NodePtr> NodesRead(const ShaderSource& built);
    std::vector<NodePtr> HiddenSlotNodes() const;
    void MakeHiddenSlots();
    void PairMembersWithBindings();
    void PairSamplersWithBindings();
    void SetRenderState();
    void WriteUniforms(const GlobalValues& values);
    void BindSamplers(const GlobalValues& values);

    TypedSlot<StubNode> vertexShader;
    TypedSlot<StubNode> fragmentShader;
    TypedSlot<StubNode> uberShader;
    ValueSlot<ValueType::Float> faceMode;
    ValueSlot<ValueType::Float> blending;

    RenderState renderState;
    std::shared_ptr<ShaderSource> source;
    std::vector<std::unique_ptr<Slot>> hiddenSlots;  // no name; one per value node read
    std::shared_ptr<ShaderProgram> program;
    std::vector<UniformPair> uniformPairs;
    std::vector<SamplerPair> samplerPairs;
    std::vector<uint8_t> blockData;  // the staging area of the uniform block
    // A stub slot was empty at the last build and nobody has been told yet.
    bool missingStubUnreported = false;
};
