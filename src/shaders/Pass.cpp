/*
 * Turns two wired stubs into a GPU program and feeds it at each draw. A change of a stub slot
 * rebuilds the source text and drops the old program; the next evaluation compiles the text and
 * pairs what the program declares with the bindings the builder recorded. Apply then walks those
 * pairs, copying values into a staging block and binding textures. Slots without a name tie the
 * pass to the value nodes it reads, so their messages reach it.
 */
#include "shaders/Pass.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/Logger.h"
#include "gl/OpenGLAPI.h"
#include "gl/ResourceCache.h"
#include "gl/TextureResource.h"
#include "graph/Evaluate.h"
#include "graph/NodeRegistry.h"
#include "shaders/LibraryStubs.h"
#include "shaders/ShaderBuilder.h"
#include "shaders/StubLibrary.h"

namespace {

const SlotName vertexShaderName = MakeSlotName("Vertex shader");
const SlotName fragmentShaderName = MakeSlotName("Fragment shader");
const SlotName uberShaderName = MakeSlotName("Uber Shader");
const SlotName faceModeName = MakeSlotName("Face mode");
const SlotName blendingName = MakeSlotName("Blending");
const SlotName hiddenSlotName = MakeSlotName("");

LUMO_NODE_CLASS(Pass, "Pass");

// Settings carried by floats are compared with these as 32-bit floats, strictly.
constexpr float kUpperThreshold = 0.666f;
constexpr float kLowerThreshold = 0.333f;

// Face mode 0 gives Front, 0.5 gives None and 1 gives Back. A value equal to a threshold falls to
// the lower case, so exactly 0.333f still gives Front.
CullMode CullModeOf(float faceMode) {
    if (faceMode > kUpperThreshold) {
        return CullMode::Back;
    }
    return faceMode > kLowerThreshold ? CullMode::None : CullMode::Front;
}

// Blending 0 gives Alpha, 0.5 gives Additive and 1 gives None.
BlendMode BlendModeOf(float blending) {
    if (blending > kUpperThreshold) {
        return BlendMode::None;
    }
    return blending > kLowerThreshold ? BlendMode::Additive : BlendMode::Alpha;
}

template <ValueType N>
const void* ValueOfNode(Node& node) {
    // The cast checks the node's real class, so a node whose type differs from the binding's
    // yields null instead of bytes of the wrong size.
    auto* value = dynamic_cast<ValueNode<N>*>(&node);
    return value != nullptr ? static_cast<const void*>(value->GetValue()) : nullptr;
}

// What a value node of `type` currently holds; null when it is no value node of that type.
const void* NodeValueBytes(Node& node, ValueType type) {
    switch (type) {
        case ValueType::Float:
            return ValueOfNode<ValueType::Float>(node);
        case ValueType::Vec2:
            return ValueOfNode<ValueType::Vec2>(node);
        case ValueType::Vec3:
            return ValueOfNode<ValueType::Vec3>(node);
        case ValueType::Vec4:
            return ValueOfNode<ValueType::Vec4>(node);
        case ValueType::Matrix:
            return ValueOfNode<ValueType::Matrix>(node);
        default:
            return nullptr;
    }
}

const TextureResource* NodeTexture(Node& node) {
    auto* value = dynamic_cast<ValueNode<ValueType::Texture>*>(&node);
    // The value of a texture node is itself a pointer, hence the dereference; the result may be
    // null.
    return value != nullptr ? *value->GetValue() : nullptr;
}

std::shared_ptr<StubNode> StubIn(const Slot& slot) {
    return std::dynamic_pointer_cast<StubNode>(slot.GetNode());
}

}  // namespace

Pass::Pass()
    : vertexShader(this, vertexShaderName, kInputSlot),
      fragmentShader(this, fragmentShaderName, kInputSlot),
      uberShader(this, uberShaderName, SlotFlags::Listed),
      faceMode(this, faceModeName, kInputSlot),
      blending(this, blendingName, kInputSlot) {
    // The cull and blend modes here last until the first draw with a program, when SetRenderState
    // overwrites them from the slots. The depth test has no slot and stays as set.
    renderState = RenderState{true, CullMode::Front, BlendMode::Alpha};
    const StubLibrary* library = StubLibrary::TryGet();
    std::shared_ptr<StubNode> uber =
        library != nullptr ? library->FindStub(LibraryStub::kUber) : nullptr;
    if (!uber) {
        Log(LogLevel::Error, LOG_PREFIX,
            "The stub library holds no \"uber\" stub; this pass builds no shader.");
        return;
    }
    uberShader.Connect(uber);
    missingStubUnreported = true;  // until the stub slots are wired
}

Pass::~Pass() = default;

void Pass::OnMessage(const NodeMessage& message) {
    if (message.type != MessageType::SlotConnectionChanged &&
        message.type != MessageType::ValueChanged) {
        return;
    }
    // Evaluation must reach Operate to report a stub that is still missing.
    ready = true;
    // Other slots need no new source: face mode and blending are read in Apply, and the hidden
    // slots bring changes of values, not of text. The rebuild comes before the message below, so
    // that dependants told of the change find the new source.
    if (IsStubSlot(message.slot)) {
        BuildShaderSource();
    }
    PostMessage(MessageType::OutputChanged, nullptr, nullptr);
}

bool Pass::IsStubSlot(const Slot* slot) const {
    return slot != nullptr &&
           (slot == &vertexShader || slot == &fragmentShader || slot == &uberShader);
}

void Pass::BuildShaderSource() {
    // Makes the next Evaluate run Operate, which compiles the new source.
    clean = false;
    // The lists are refilled from nothing: the four named slots here, the hidden ones further
    // down. The uber slot is left out of them.
    ClearSlotLists();
    AddSlot(&vertexShader, kInputSlot);
    AddSlot(&fragmentShader, kInputSlot);
    AddSlot(&faceMode, kInputSlot);
    AddSlot(&blending, kInputSlot);
    source.reset();
    // The old program and its pairs belong to the old source. Dropping them at once keeps a draw
    // from using them if the build below stops early.
    ReleaseProgram();
    missingStubUnreported = false;

    // Without the library's "uber" every build would fail; the constructor has said so.
    if (uberShader.GetNode() == nullptr) {
        // Without a source no value node is read, so the pass stops depending on the old ones.
        hiddenSlots.clear();
        return;
    }
    const std::shared_ptr<StubNode> vertex = StubIn(vertexShader);
    const std::shared_ptr<StubNode> fragment = StubIn(fragmentShader);
    if (!vertex || !fragment) {
        hiddenSlots.clear();
        missingStubUnreported = true;  // perhaps only half wired yet: told at evaluation
        return;
    }
    source = ShaderBuilder::FromStubs(vertex, fragment);
    if (!source) {
        hiddenSlots.clear();
        return;
    }
    Log(LogLevel::Info, FixedPrefix::kPassBuildShaderSource106, "Building render pipeline...");
    // Reconnecting the same nodes would tell the whole graph of a change that did not happen;
    // in a ring of stubs that message would come back and rebuild the pass for ever.
    const std::vector<NodePtr> read = NodesRead(*source);
    if (read != HiddenSlotNodes()) {
        // The comparison includes order: the same two nodes read as A, B before and B, A now count
        // as a change, and the slots are made again.
        hiddenSlots.clear();
        MakeHiddenSlots();
        return;
    }
    // ClearSlotLists has removed the kept slots from the lists although they are still connected.
    for (const std::unique_ptr<Slot>& slot : hiddenSlots) {
        AddSlot(slot.get(), SlotFlags::Listed);  // as every value slot lists itself when made
    }
}

// The value nodes the program reads, in the order MakeHiddenSlots joins them (a slot it cannot
// make leaves the lists unequal, and the slots are made again).
std::vector<NodePtr> Pass::NodesRead(const ShaderSource& built) {
    std::vector<NodePtr> nodes;
    for (const SamplerBinding& binding : built.samplerBindings) {
        // A binding to a global has no node and needs no slot; its value comes from the record
        // given to Apply.
        if (binding.node) {
            nodes.push_back(binding.node);
        }
    }
    for (const UniformBinding& binding : built.uniformBindings) {
        if (binding.node) {
            nodes.push_back(binding.node);
        }
    }
    return nodes;
}

std::vector<NodePtr> Pass::HiddenSlotNodes() const {
    std::vector<NodePtr> nodes;
    for (const std::unique_ptr<Slot>& slot : hiddenSlots) {
        nodes.push_back(slot->GetNode());
    }
    return nodes;
}

// The builder names the stub that is missing, in its own words.
void Pass::ReportMissingStub() {
    const std::shared_ptr<StubNode> vertex = StubIn(vertexShader);
    const std::shared_ptr<StubNode> fragment = StubIn(fragmentShader);
    // The slots are looked at again because the flag dates from the last build. With a stub
    // missing, FromStubs logs and returns null, so its result is not needed.
    if (missingStubUnreported && (!vertex || !fragment)) {
        ShaderBuilder::FromStubs(vertex, fragment);
    }
    // Later evaluations stay silent until BuildShaderSource sets the flag again.
    missingStubUnreported = false;
}

void Pass::ReleaseProgram() {
    program.reset();
    uniformPairs.clear();
    samplerPairs.clear();
}

// Each hidden slot posts to this pass as it joins its node; the pass only passes the message on.
void Pass::MakeHiddenSlots() {
    // A message sent by Connect can travel through the graph and come back to replace `source`;
    // this copy keeps the bindings alive while the loops run over them.
    const std::shared_ptr<ShaderSource> built = source;
    // Samplers before uniforms, as in NodesRead: in another order the two node lists would differ
    // at each rebuild and the slots would be needlessly remade.
    for (const SamplerBinding& binding : built->samplerBindings) {
        if (binding.node) {
            auto slot = std::make_unique<ValueSlot<ValueType::Texture>>(this, hiddenSlotName,
                                                                        SlotFlags::None);
            slot->Connect(binding.node);
            hiddenSlots.push_back(std::move(slot));
        }
    }
    for (const UniformBinding& binding : built->uniformBindings) {
        if (binding.node) {
            std::unique_ptr<Slot> slot = CreateValueSlot(binding.node->GetValueType(), this,
                                                         hiddenSlotName, SlotFlags::None);
            if (slot) {
                slot->Connect(binding.node);
                hiddenSlots.push_back(std::move(slot));
            }
        }
    }
}

void Pass::Operate() {
    if (!source) {
        ReportMissingStub();
        return;
    }
    // Released before compiling, so that a failed compile leaves no program and Apply draws
    // nothing.
    ReleaseProgram();
    Log(LogLevel::Info, FixedPrefix::kPassOperate54, "Building shader program...");
    program = AcquireProgram(*source);
    if (!program) {
        Log(LogLevel::Error, FixedPrefix::kPassOperate58, "Missing shader compilation result.");
        return;
    }
    // Pairing needs both the source's bindings and the program's members, so it runs once per
    // compile and spares each draw the lookups by name.
    PairMembersWithBindings();
    PairSamplersWithBindings();
    // A negative size counts as zero, since the cast would turn it into a huge one. Bytes the
    // resize adds start at zero.
    blockData.resize(static_cast<size_t>(std::max(program->blockSize, 0)), 0);
}

// Through the program cache, so that passes with equal texts share one program. Without OpenGL
// (the loader's fuzz target) no program is made, and Operate says so.
std::shared_ptr<ShaderProgram> Pass::AcquireProgram(const ShaderSource& built) {
    OpenGLAPI* gl = OpenGLAPI::TryGet();
    if (gl == nullptr) {
        return nullptr;
    }
    if (ResourceCache* cache = ResourceCache::TryGet()) {
        return cache->GetPrograms().Acquire(built.vertexText, built.fragmentText);
    }
    // Without a cache the program is compiled directly and shared with no other pass.
    return gl->CreateShaderFromSource(built.vertexText.c_str(), built.fragmentText.c_str());
}

void Pass::SubmitProgram() const {
    ResourceCache* cache = ResourceCache::TryGet();
    // These are the conditions under which Operate has a compile ahead of it. A pass whose compile
    // failed has no program either, but is clean after evaluation and is not submitted again.
    if (source && !program && !clean && cache != nullptr) {
        cache->GetPrograms().Submit(source->vertexText, source->fragmentText);
    }
}

void Pass::PairMembersWithBindings() {
    std::unordered_map<std::string, const UniformBinding*> byName;
    for (const UniformBinding& binding : source->uniformBindings) {
        byName[binding.name] = &binding;  // on equal names the later one wins
    }
    const size_t blockSize = static_cast<size_t>(std::max(program->blockSize, 0));
    for (const UniformBlockMember& member : program->members) {
        const auto found = byName.find(member.name);
        if (found == byName.end()) {
            // No binding carries this name, so there is nothing to write to the member.
            continue;
        }
        // The copy in Apply must stay inside the block, whatever the stubs declared.
        const auto bytes = static_cast<size_t>(GetFloatLayout(found->second->type).bytes);
        // In a block of 64 bytes a Vec4 of 16 bytes at offset 48 ends at 64 and fits; at offset 52
        // it would end at 68 and is refused. A type without a float layout has 0 bytes and is
        // refused too.
        if (member.offset < 0 || bytes == 0 ||
            static_cast<size_t>(member.offset) + bytes > blockSize) {
            Log(LogLevel::Error, LOG_PREFIX,
                "Uniform '%s' does not fit the uniform block; it is not written.",
                member.name.c_str());
            continue;
        }
        // The pair holds copies, so it does not depend on the map, which ends with this function.
        uniformPairs.push_back(UniformPair{member, *found->second});
    }
}

void Pass::PairSamplersWithBindings() {
    std::unordered_map<std::string, const SamplerBinding*> byName;
    for (const SamplerBinding& binding : source->samplerBindings) {
        byName[binding.name] = &binding;
    }
    // The loop runs over the program's samplers, so a binding the program does not list takes up
    // no texture unit.
    for (const SamplerUniform& sampler : program->samplers) {
        const auto found = byName.find(sampler.name);
        if (found != byName.end()) {
            samplerPairs.push_back(SamplerPair{sampler, *found->second});
        }
    }
}

void Pass::Apply(const GlobalValues& values) {
    // May compile, so the program is tested after it and not before.
    Evaluate(this);
    if (!program) {
        return;
    }
    // AcquireProgram yields a program only when the OpenGL layer exists, so Get is reached only
    // once there has been one.
    OpenGLAPI& gl = OpenGLAPI::Get();
    SetRenderState();
    gl.ApplyRenderState(renderState);
    // The staging block must be filled before UseProgram, which is handed its data.
    WriteUniforms(values);
    gl.UseProgram(*program, blockData.data());
    BindSamplers(values);
}

void Pass::SetRenderState() {
    renderState.cullMode = CullModeOf(*faceMode.Get());
    renderState.blendMode = BlendModeOf(*blending.Get());
}

void Pass::WriteUniforms(const GlobalValues& values) {
    for (const UniformPair& pair : uniformPairs) {
        const UniformBinding& binding = pair.binding;
        const void* bytes = nullptr;
        // None marks a value that comes from a graph node; any other member is looked up in the
        // renderer's record.
        if (binding.member == GlobalUniform::None) {
            if (!binding.node) {
                continue;
            }
            // Brings a computed value up to date before it is read; its change alone does not
            // recompile this pass.
            Evaluate(binding.node);
            bytes = NodeValueBytes(*binding.node, binding.type);
        } else {
            bytes = values.GetBytes(binding.member);
        }
        // When no value is found, the member keeps the bytes of the previous draw, or zero if none
        // were written.
        if (bytes != nullptr) {
            // PairMembersWithBindings has checked offset plus size against the block with the same
            // binding type, so the copy stays inside blockData.
            std::memcpy(blockData.data() + pair.member.offset, bytes,
                        static_cast<size_t>(GetFloatLayout(binding.type).bytes));
        }
    }
}

void Pass::BindSamplers(const GlobalValues& values) {
    OpenGLAPI& gl = OpenGLAPI::Get();
    uint32_t unit = 0;
    for (const SamplerPair& pair : samplerPairs) {
        const SamplerBinding& binding = pair.binding;
        const TextureResource* texture = nullptr;
        if (binding.member != GlobalUniform::None) {
            texture = values.GetTexture(binding.member);
        } else if (binding.node) {
            texture = NodeTexture(*binding.node);  // read as it stands, not evaluated
        }
        if (texture != nullptr) {
            gl.BindSampler(pair.sampler, texture->name, unit, texture->multisample);
        } else {
            // A sampler without a texture gets texture 0 but still uses up its unit. With three
            // pairs and the second empty, the units are 0, 1 and 2, and unit 1 holds texture 0.
            gl.BindSampler(pair.sampler, 0, unit, false);
        }
        ++unit;
    }
}

const std::vector<VertexAttribute>& Pass::GetAttributes() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<VertexAttribute> none;
    return program ? program->attributes : none;
}
