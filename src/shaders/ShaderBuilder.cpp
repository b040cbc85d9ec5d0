/*
 * Writes the GLSL of a vertex and a fragment shader from two graphs of stubs, and records where
 * each uniform and sampler gets its value. Each graph is first flattened into a list with inputs
 * before their users; names are then given to functions, variables and value nodes, and the text
 * is put together from header, stub functions and a main that calls them in list order. Stubs are
 * kept per stage, while uniforms, samplers and globals are shared by the whole program. The steps
 * depend on each other's results and must keep their order.
 */
#include "shaders/ShaderBuilder.h"

#include "core/Logger.h"
#include "graph/Evaluate.h"
#include "graph/ValueNode.h"
#include "shaders/LibraryStubs.h"
#include "shaders/StubLibrary.h"

namespace {

// Ends a build. Thrown only inside the builder and caught, alone, in its constructor, which
// reports it; anything else thrown (an allocation failure) is not a failed build and goes on.
struct BuildAbort {};

// The value `map` holds for `key`; the build ends when there is none.
template <class Map, class Key>
auto& FindOrAbort(Map& map, const Key& key) {
    const auto found = map.find(key);
    if (found == map.end()) {
        throw BuildAbort();
    }
    return found->second;
}

// False for a node of another type and for a texture node that holds null. Such a null texture
// still gets its sampler uniform; it just does not count as connected for the defines.
bool HoldsTexture(Node& node) {
    auto* texture = dynamic_cast<ValueNode<ValueType::Texture>*>(&node);
    if (texture == nullptr) {
        return false;
    }
    const TextureResource* const* value = texture->GetValue();
    return value != nullptr && *value != nullptr;
}

// The colour attachment an output writes: GBufferTargetA to D are 0 to 3, any other name none.
int OutputLocation(const std::string& name) {
    static const char* const kTargets[] = {"GBufferTargetA", "GBufferTargetB", "GBufferTargetC",
                                           "GBufferTargetD"};
    // The index in the table is the location, so the order of the names matters: GBufferTargetC is
    // found at 2.
    for (int location = 0; location < 4; ++location) {
        if (name == kTargets[location]) {
            return location;
        }
    }
    return -1;
}

}  // namespace

// Null is returned for a missing stub only. A build that ends early still yields a source, with
// the bindings and text made up to that point.
std::shared_ptr<ShaderSource> ShaderBuilder::FromStubs(const std::shared_ptr<StubNode>& vertex,
                                                       const std::shared_ptr<StubNode>& fragment) {
    if (!vertex) {
        Log(LogLevel::Error, FixedPrefix::kShaderBuilderFromStubs9, "vertex stub is nullptr");
        return nullptr;
    }
    if (!fragment) {
        Log(LogLevel::Error, FixedPrefix::kShaderBuilderFromStubs13, "fragment stub is nullptr");
        return nullptr;
    }
    // A builder serves one build: the constructor does the work and its results are moved out
    // below.
    ShaderBuilder builder(vertex, fragment);
    auto source = std::make_shared<ShaderSource>();
    source->uniformBindings = std::move(builder.uniformBindings);
    source->samplerBindings = std::move(builder.samplerBindings);
    source->vertexText = std::move(builder.vertexStage.text);
    source->fragmentText = std::move(builder.fragmentStage.text);
    return source;
}

ShaderBuilder::ShaderBuilder(const std::shared_ptr<StubNode>& vertex,
                             const std::shared_ptr<StubNode>& fragment)
    : vertexStub(vertex), fragmentStub(fragment) {
    vertexStage.vertex = true;
    // Checked before the log line and Build, which read the name from the metadata. Returning here
    // leaves both texts empty.
    if (!vertexStub->GetMetadata()) {
        Log(LogLevel::Error, FixedPrefix::kShaderBuilderShaderBuilder40,
            "Vertex stub has no metadata.");
        return;
    }
    if (!fragmentStub->GetMetadata()) {
        Log(LogLevel::Error, FixedPrefix::kShaderBuilderShaderBuilder45,
            "Fragment stub has no metadata.");
        return;
    }
    Log(LogLevel::Info, FixedPrefix::kShaderBuilderShaderBuilder51,
        "Analyzing stubs, vs: '%s', fs: '%s' ...", vertexStub->GetMetadata()->name.c_str(),
        fragmentStub->GetMetadata()->name.c_str());
    try {
        Build();
    } catch (const BuildAbort&) {
        Log(LogLevel::Error, FixedPrefix::kShaderBuilderShaderBuilder75,
            "Shader source creation failed");
    }
}

void ShaderBuilder::Build() {
    // Both stages are traversed before any text is written, because each text declares the
    // uniforms and samplers of the whole program, including those that only the other stage uses.
    TraverseStage(vertexStub, vertexStage);
    TraverseStage(fragmentStub, fragmentStage);
    // Globals are bound before the value nodes, so they come first in the uniform block and among
    // the samplers.
    AddGlobalsToDependencies(vertexStage);
    AddGlobalsToDependencies(fragmentStage);
    // Must precede AddValueBindings, which copies the names into the bindings.
    AssignNames();
    AddValueBindings();
    Log(LogLevel::Info, FixedPrefix::kShaderBuilderShaderBuilder68,
        "Building vertex shader source for '%s'...", vertexStub->GetMetadata()->name.c_str());
    GenerateStage(vertexStage);
    Log(LogLevel::Info, FixedPrefix::kShaderBuilderShaderBuilder71,
        "Building fragment shader source for '%s'...", fragmentStub->GetMetadata()->name.c_str());
    GenerateStage(fragmentStage);
}

// "uber" first, then the stage's own graph, each with a visited set of its own.
void ShaderBuilder::TraverseStage(const NodePtr& stub, ShaderStage& stage) {
    const StubLibrary* library = StubLibrary::TryGet();
    const std::shared_ptr<StubNode> uber =
        library != nullptr ? library->FindStub(LibraryStub::kUber) : nullptr;
    // Each stage needs "uber" in its own text, so a missing library or stub ends the build here.
    if (!uber) {
        throw BuildAbort();
    }
    VisitedSet uberVisited;
    // Both walks append to the same stage list, so the calls of "uber" come first in main.
    TraverseDependencies(uber, stage, uberVisited);
    VisitedSet visited;
    TraverseDependencies(stub, stage, visited);
}

// Depth first, each node listed after the nodes its parameters hold, siblings in parameter order.
// A node already visited is not entered again, which also ends a cycle. An explicit stack keeps a
// long chain of stubs from a document off the call stack.
void ShaderBuilder::TraverseDependencies(const NodePtr& start, ShaderStage& stage,
                                         VisitedSet& visited) {
    struct Frame {
        NodePtr node;
        StubNode* stub;                                // null for a value node
        std::shared_ptr<const StubMetadata> metadata;  // keeps the parameters alive
        std::vector<StubNode::ParamSlot> params;
        size_t next = 0;
    };
    const auto enter = [&](const NodePtr& node) {
        // Marked on entry, not when finished: a cycle that leads back to a node still on the stack
        // finds it visited and does not enter it again.
        visited.insert(node.get());
        Frame frame{node, dynamic_cast<StubNode*>(node.get()), nullptr, {}, 0};
        if (frame.stub != nullptr) {
            // Evaluated before its metadata and parameter slots are read. The frame then keeps
            // both, so the walk over the parameters stays on one set.
            Evaluate(node);
            frame.metadata = frame.stub->GetMetadata();
            frame.params = frame.stub->GetParamSlots();
            // The names are filled in by AssignNames. A stub without metadata is noted as
            // returning None here and ends the build in AddGlobalsToDependencies.
            stage.stubReferences[node.get()] = StubReference{
                "", "", frame.metadata ? frame.metadata->returnType : ValueType::None};
        }
        return frame;
    };

    std::vector<Frame> stack;
    stack.push_back(enter(start));
    while (!stack.empty()) {
        // Fetched anew in each round, because pushing a frame may move the others and leave an
        // older reference dangling.
        Frame& frame = stack.back();
        if (frame.next < frame.params.size()) {
            // The counter advances before the input is entered, so that on return to this frame
            // the walk goes on with the next parameter.
            const StubNode::ParamSlot& entry = frame.params[frame.next++];
            const NodePtr input = entry.slot ? entry.slot->GetNode() : nullptr;
            if (!input) {
                Log(LogLevel::Warning, FixedPrefix::kShaderBuilderTraverseDependencies136,
                    "Incomplete shader graph.");
                // An empty parameter would leave a function argument or a sampler without a
                // source, so the whole build ends.
                throw BuildAbort();
            }
            // Tested before the visited check, so that a texture shared by several parameters
            // defines a macro for each. A parameter named albedo gives albedo_CONNECTED, which
            // stub code in this stage can test.
            if (entry.param->type == ValueType::Texture && HoldsTexture(*input)) {
                stage.defines.push_back(*entry.param->name + "_CONNECTED");
            }
            if (visited.count(input.get()) == 0) {
                stack.push_back(enter(input));
            }
            continue;
        }
        if (frame.stub == nullptr) {
            // Value nodes are gathered for the program, not the stage: one read by both stages is
            // put twice but has one entry, and so one uniform.
            const ValueType type = frame.node->GetValueType();
            (type == ValueType::Texture ? samplerValues : uniformValues).Put(frame.node, type);
        }
        // A node is listed once its parameters are done. For a stub F with parameters A and t,
        // where stub A reads value v, the list becomes v, A, t, F.
        stage.nodes.push_back(std::move(frame.node));
        stack.pop_back();
    }
}

// Each global is bound once per program under its own name; the first declaration met decides
// its type and sampler kind.
void ShaderBuilder::AddGlobalsToDependencies(ShaderStage& stage) {
    for (const NodePtr& node : stage.nodes) {
        auto* stub = dynamic_cast<StubNode*>(node.get());
        // Value nodes are in the list too, but declare no globals.
        if (stub == nullptr) {
            continue;
        }
        const std::shared_ptr<const StubMetadata>& metadata = stub->GetMetadata();
        if (!metadata) {
            Log(LogLevel::Error, FixedPrefix::kShaderBuilderAddGlobalsToDependencies232,
                "Can't build shader source.");
            throw BuildAbort();
        }
        for (const StubGlobal& global : metadata->globals) {
            // The set spans both stages, so a global declared in each of them is bound once and
            // not declared twice in the block.
            if (!globalsUsed.insert(global.member).second) {
                continue;
            }
            if (global.type == ValueType::Texture) {
                // The null node together with the member number tells the pass to read this value
                // from the renderer's record.
                samplerBindings.push_back(SamplerBinding{global.name, nullptr, global.member,
                                                         global.multisample, global.shadow});
            } else {
                uniformBindings.push_back(
                    UniformBinding{global.name, nullptr, global.member, global.type});
            }
        }
    }
}

void ShaderBuilder::AssignNames() {
    for (ShaderStage* stage : {&vertexStage, &fragmentStage}) {
        // Numbering restarts in each stage, since functions and variables live in separate shader
        // texts. Uniforms and samplers below are numbered once for both, because the two texts
        // must agree on their names.
        int number = 0;
        for (const NodePtr& node : stage->nodes) {
            if (dynamic_cast<StubNode*>(node.get()) == nullptr) {
                continue;
            }
            StubReference& reference = FindOrAbort(stage->stubReferences, node.get());
            // Value nodes take no number. With v, A, t, F in the list after an "uber" without
            // inputs, "uber" gets 1, A gets 2 and F gets 3.
            const std::string suffix = std::to_string(++number);
            reference.functionName = "_func_" + suffix;
            reference.variableName = "_var_" + suffix;
        }
    }
    int number = 0;
    for (auto& [node, reference] : uniformValues.Entries()) {
        reference.name = "_uniform_" + std::to_string(++number);
    }
    number = 0;
    for (auto& [node, reference] : samplerValues.Entries()) {
        reference.name = "_sampler_" + std::to_string(++number);
    }
}

void ShaderBuilder::AddValueBindings() {
    for (const auto& [node, reference] : uniformValues.Entries()) {
        // The node is kept with the generated name, which lets the pass find the value for a
        // member such as _uniform_1.
        uniformBindings.push_back(
            UniformBinding{reference.name, node, GlobalUniform::None, reference.type});
    }
    for (const auto& [node, reference] : samplerValues.Entries()) {
        samplerBindings.push_back(
            SamplerBinding{reference.name, node, GlobalUniform::None, false, false});
    }
}

void ShaderBuilder::GenerateStage(ShaderStage& stage) {
    // Inputs and outputs of the whole list are gathered first, since the header declares them
    // ahead of the functions that use them.
    for (const NodePtr& node : stage.nodes) {
        if (auto* stub = dynamic_cast<StubNode*>(node.get())) {
            CollectInputsAndOutputs(*stub, stage);
        }
    }
    GenerateSourceHeader(stage);
    GenerateSourceFunctions(stage);
    GenerateSourceMain(stage);
}

// Inputs are merged by name, the first declaration deciding the type; outputs are not merged.
void ShaderBuilder::CollectInputsAndOutputs(const StubNode& stub, ShaderStage& stage) {
    const std::shared_ptr<const StubMetadata>& metadata = stub.GetMetadata();
    if (!metadata) {
        Log(LogLevel::Error, FixedPrefix::kShaderBuilderCollectInputsAndOutputs95,
            "Can't build shader source.");
        throw BuildAbort();
    }
    for (const StubVariable& input : metadata->inputs) {
        // emplace leaves an existing entry alone, which is how the first declaration wins. Inputs
        // are written without a location, so theirs stays -1.
        stage.inputs.emplace(input.name, InOutVariable{input.type, input.name, -1});
    }
    for (const StubVariable& output : metadata->outputs) {
        stage.outputs.push_back(
            InOutVariable{output.type, output.name, OutputLocation(output.name)});
    }
}

void ShaderBuilder::GenerateSourceHeader(ShaderStage& stage) {
    std::string& text = stage.text;
    // GLSL wants the version before any other statement or directive.
    text += "#version 430 core\n";
    text += stage.vertex ? "#define VERTEX_SHADER\n" : "#define FRAGMENT_SHADER\n";
    for (const auto& [name, input] : stage.inputs) {
        text += "in " + GetTypeString(input.type, false, false) + " " + name + ";\n";
    }
    for (const InOutVariable& output : stage.outputs) {
        if (output.location >= 0) {
            // GBufferTargetC, for example, is declared with layout (location = 2). An output with
            // another name gets no qualifier here.
            text += "layout (location = " + std::to_string(output.location) + ") ";
        }
        text += "out " + GetTypeString(output.type, false, false) + " " + output.name + ";\n";
    }
    // GLSL has no empty blocks: a program without uniforms declares no block at all.
    if (!uniformBindings.empty()) {
        // With the shared layout the driver chooses the offsets, so they must be taken from the
        // program, as Pass does with its members. Both stages write the same list in the same
        // order, because GLSL requires matching definitions of a block that two stages declare.
        text += "layout(shared) uniform Uniforms {\n";
        for (const UniformBinding& binding : uniformBindings) {
            text += "  " + GetTypeString(binding.type, false, false) + " " + binding.name + ";\n";
        }
        text += "};\n";
    }
    for (const SamplerBinding& binding : samplerBindings) {
        text += "uniform " +
                GetTypeString(ValueType::Texture, binding.multisample, binding.shadow) + " " +
                binding.name + ";\n";
    }
    // Written ahead of the functions, so that conditionals in stub bodies can see them.
    for (const std::string& define : stage.defines) {
        text += "#define " + define + "\n";
    }
}

// Each stub's body between "#define SHADER <head>" and "#undef SHADER"; texture parameters are
// macros for the sampler uniforms that feed them, not function parameters.
void ShaderBuilder::GenerateSourceFunctions(ShaderStage& stage) {
    std::string& text = stage.text;
    for (const NodePtr& node : stage.nodes) {
        auto* stub = dynamic_cast<StubNode*>(node.get());
        if (stub == nullptr) {
            continue;
        }
        const std::shared_ptr<const StubMetadata> metadata = stub->GetMetadata();
        if (!metadata) {
            throw BuildAbort();
        }
        text += "\n";
        // Collects the parameter list for the SHADER macro while the texture macros go straight
        // into the text, ahead of it.
        std::string parameters;
        for (const StubNode::ParamSlot& entry : stub->GetParamSlots()) {
            const StubParam& param = *entry.param;
            if (param.type != ValueType::Texture) {
                parameters += (parameters.empty() ? "" : ", ") +
                              GetTypeString(param.type, false, false) + " " + *param.name;
                continue;
            }
            const NodePtr input = entry.slot ? entry.slot->GetNode() : nullptr;
            if (!input) {
                Log(LogLevel::Error, FixedPrefix::kShaderBuilderGenerateSourceFunctions333,
                    "Sampler not connected");
                throw BuildAbort();
            }
            // At ends the build when the input is not a texture value node, for example a stub
            // wired to a texture parameter. Otherwise the body's own name for the texture stands
            // for something like _sampler_1.
            text += "#define " + *param.name + " " + samplerValues.At(input.get()).name + "\n";
        }
        const StubReference& reference = FindOrAbort(stage.stubReferences, node.get());
        // A stub numbered 2 that returns a float and takes a float x gets "#define SHADER float
        // _func_2(float x)". Its body can thus write SHADER as the function head without knowing
        // its number.
        text += "#define SHADER " + GetTypeString(metadata->returnType, false, false) + " " +
                reference.functionName + "(" + parameters + ")\n";
        text += metadata->body;
        text += "#undef SHADER\n";
        // The names are freed so that the next stub can use the same parameter name for another
        // sampler.
        for (const StubNode::ParamSlot& entry : stub->GetParamSlots()) {
            if (entry.param->type == ValueType::Texture) {
                text += "#undef " + *entry.param->name + "\n";
            }
        }
    }
}

// One call per stub in node-list order, so every variable is assigned before a later call reads
// it.
void ShaderBuilder::GenerateSourceMain(ShaderStage& stage) {
    std::string& text = stage.text;
    text += "\nvoid main() {\n";
    for (const NodePtr& node : stage.nodes) {
        auto* stub = dynamic_cast<StubNode*>(node.get());
        if (stub == nullptr) {
            continue;
        }
        const StubReference& reference = FindOrAbort(stage.stubReferences, node.get());
        std::string line = "  ";
        // A stub that returns nothing is called as a plain statement, since GLSL has no void
        // variables. Others give a line such as "vec3 _var_2 = _func_2(_uniform_1, _var_1);".
        if (reference.returnType != ValueType::None) {
            line += GetTypeString(reference.returnType, false, false) + " " +
                    reference.variableName + " = ";
        }
        line += reference.functionName + "(";
        bool first = true;
        for (const StubNode::ParamSlot& entry : stub->GetParamSlots()) {
            // Textures are skipped just as in GenerateSourceFunctions, so the arguments match the
            // function's parameters in number and order.
            if (entry.param->type != ValueType::Texture) {
                line += (first ? "" : ", ") + GetArgument(entry, stage);
                first = false;
            }
        }
        text += line + ");\n";
    }
    text += "}\n";
}

// A stub input passes its variable, a value node its uniform.
std::string ShaderBuilder::GetArgument(const StubNode::ParamSlot& entry,
                                       const ShaderStage& stage) const {
    const NodePtr input = entry.slot ? entry.slot->GetNode() : nullptr;
    if (!input) {
        Log(LogLevel::Error, FixedPrefix::kShaderBuilderGenerateSourceMain400,
            "Parameter not connected");
        throw BuildAbort();
    }
    if (dynamic_cast<StubNode*>(input.get()) != nullptr) {
        // Looked up in this stage's references, because the same stub may carry another number in
        // the other stage.
        return FindOrAbort(stage.stubReferences, input.get()).variableName;
    }
    // A texture node wired to a parameter of another type is in samplerValues instead, so At ends
    // the build.
    return uniformValues.At(input.get()).name;
}

std::string ShaderBuilder::GetTypeString(ValueType type, bool multisample, bool shadow) {
    // The sampler kinds are decided before the type, and multisample wins when both flags are set.
    // Callers with a type other than Texture pass false for both.
    if (multisample) {
        return "sampler2DMS";
    }
    if (shadow) {
        return "sampler2DShadow";
    }
    switch (type) {
        case ValueType::Float:
            return "float";
        case ValueType::Vec2:
            return "vec2";
        case ValueType::Vec3:
            return "vec3";
        case ValueType::Vec4:
            return "vec4";
        case ValueType::Uint:
            return "uint";
        case ValueType::Matrix:
            return "mat4";
        case ValueType::Texture:
            return "sampler2D";
        case ValueType::None:
            return "void";
        default:
            Log(LogLevel::Error, FixedPrefix::kShaderBuilderGetTypeString449, "Unhandled type: %d",
                static_cast<int>(type));
            // The build goes on with this word in the text, which is no GLSL type.
            return "UNKNOWN_TYPE";
    }
}

void ShaderBuilder::ValueReferences::Put(const NodePtr& node, ValueType type) {
    // `entries` keeps the order in which nodes were first met, which fixes the numbering and the
    // order of bindings; `index` maps a node to its place there.
    const auto [found, inserted] = index.emplace(node.get(), entries.size());
    if (inserted) {
        entries.emplace_back(node, ValueReference{"", type});
    } else {
        // A repeated node keeps its place but loses any name it had. Names must therefore be given
        // after both stages are traversed.
        entries[found->second].second = ValueReference{"", type};
    }
}

const ShaderBuilder::ValueReference& ShaderBuilder::ValueReferences::At(const Node* node) const {
    // Ends the build for a node that was not put here, so a caller cannot get an unnamed reference
    // by mistake.
    return entries[FindOrAbort(index, node)].second;
}
