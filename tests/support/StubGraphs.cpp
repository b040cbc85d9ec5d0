/*
 * Builds small shader graphs by name for tests that compare or compile the generated texts.
 * MakeStubGraph looks the name up in Makers and runs the function found there. That function
 * starts from StartGraph, makes stubs from text with MakeStub and joins them with ConnectParam.
 * The file helpers at the end supply the real "uber" text and the paths of the golden files.
 */
#include "StubGraphs.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

// A stand-in for the library "uber" that keeps the golden texts short.
const char* const kTestUber = R"(:name "uber"
const float UBER_SCALE = 1.0;
SHADER {
}
)";

// The makers begin here, directly or through OneStub, so that the graph's library with its "uber"
// exists before their stubs are made.
StubGraph StartGraph(const std::string& name, const std::string& uberText) {
    StubGraph graph;
    graph.name = name;
    graph.library = std::make_unique<StubLibrary>();
    graph.library->AddStub("uber", uberText);
    return graph;
}

// One stub per stage: a vertex input, a global matrix and a fragment output.
StubGraph OneStub() {
    StubGraph graph = StartGraph("one_stub", kTestUber);
    graph.vertex = MakeStub(R"(:name "one-vertex"
:input vec3 aPosition
:global mat4 gTransformation
SHADER {
  gl_Position = gTransformation * vec4(aPosition, UBER_SCALE);
}
)");
    graph.fragment = MakeStub(R"(:name "one-fragment"
:output vec4 GBufferTargetA
SHADER {
  GBufferTargetA = vec4(1.0, 0.5, 0.25, 1.0);
}
)");
    return graph;
}

//   base --> tint --> output.color
//     \-------------> output.glow
StubGraph Chain() {
    // Keeps the library and the vertex stub of OneStub; the name and the fragment stub are
    // replaced below.
    StubGraph graph = OneStub();
    graph.name = "chain";
    auto base = MakeStub(R"(:name "chain-base"
:returns vec4
SHADER {
  return vec4(0.2, 0.4, 0.6, 1.0);
}
)");
    auto tint = MakeStub(R"(:name "chain-tint"
:returns vec4
:param vec4 color
SHADER {
  return color * 0.5;
}
)");
    graph.fragment = MakeStub(R"(:name "chain-output"
:output vec4 GBufferTargetA
:param vec4 color
:param vec4 glow
SHADER {
  GBufferTargetA = color + glow * 0.1;
}
)");
    // `base` feeds two inputs, so its result is needed twice from one node. It gives (0.2, 0.4,
    // 0.6, 1.0), `tint` halves that to (0.1, 0.2, 0.3, 0.5), and the output adds a tenth of
    // `base`: (0.12, 0.24, 0.36, 0.6).
    ConnectParam(*tint, "color", base);
    ConnectParam(*graph.fragment, "color", tint);
    ConnectParam(*graph.fragment, "glow", base);
    return graph;
}

// One Float node feeds a parameter in each stage; a Vec3 node and an unfed parameter (its slot's
// default node) feed the fragment stage.
StubGraph SharedValue() {
    StubGraph graph = StartGraph("shared_value", kTestUber);
    graph.vertex = MakeStub(R"(:name "shared-vertex"
:input vec3 aPosition
:global mat4 gTransformation
:param float amount
SHADER {
  gl_Position = gTransformation * vec4(aPosition * amount, 1.0);
}
)");
    graph.fragment = MakeStub(R"(:name "shared-fragment"
:output vec4 GBufferTargetA
:param vec3 color
:param float amount
:param float unfed
SHADER {
  GBufferTargetA = vec4(color * amount, unfed);
}
)");
    auto amount = MakeValueNode<ValueType::Float>(0.75f);
    auto color = MakeValueNode<ValueType::Vec3>(Vec3{1.0f, 0.5f, 0.25f});
    // The same node goes to both stages: it scales the positions by 0.75 and the colour to (0.75,
    // 0.375, 0.1875). "unfed" is left unconnected on purpose and has no entry in `values`.
    ConnectParam(*graph.vertex, "amount", amount);
    ConnectParam(*graph.fragment, "color", color);
    ConnectParam(*graph.fragment, "amount", amount);
    graph.values = {amount, color};
    return graph;
}

// "albedo" is fed by a texture node holding a texture, "detail" by one holding none.
StubGraph Texture() {
    StubGraph graph = StartGraph("texture", kTestUber);
    graph.vertex = MakeStub(R"(:name "texture-vertex"
:input vec3 aPosition
:input vec2 aTexCoord
:output vec2 vTexCoord
:global mat4 gTransformation
SHADER {
  vTexCoord = aTexCoord;
  gl_Position = gTransformation * vec4(aPosition, 1.0);
}
)");
    // Each sampler has a path for both states of its macro: without albedo the colour starts as
    // white, and without detail the multiplication is left out.
    graph.fragment = MakeStub(R"(:name "texture-fragment"
:input vec2 vTexCoord
:output vec4 GBufferTargetA
:param sampler2D albedo
:param sampler2D detail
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
)");
    auto loaded = MakeValueNode<ValueType::Texture>(FakeTexture());
    auto empty = MakeValueNode<ValueType::Texture>(nullptr);
    // Both slots get a node, so the two differ only in whether that node's value is null, not in
    // whether something is connected.
    ConnectParam(*graph.fragment, "albedo", loaded);
    ConnectParam(*graph.fragment, "detail", empty);
    graph.values = {loaded, empty};
    return graph;
}

// Globals declared by several stubs of both stages, some more than once, with a multisample and
// a shadow sampler.
StubGraph Globals() {
    StubGraph graph = StartGraph("globals", kTestUber);
    auto wave = MakeStub(R"(:name "globals-wave"
:returns vec3
:input vec3 aPosition
:global float gTime
SHADER {
  return aPosition + vec3(0.0, sin(gTime), 0.0);
}
)");
    // gTime is declared here, in the stub that feeds "position" and in the fragment stub, so it
    // repeats both within a stage and across stages. Multiplying it by 0.0 uses it while w stays
    // 1.0.
    graph.vertex = MakeStub(R"(:name "globals-vertex"
:param vec3 position
:global mat4 gTransformation
:global float gTime
SHADER {
  gl_Position = gTransformation * vec4(position, 1.0 + 0.0 * gTime);
}
)");
    // gSkylightColor is listed twice within this one stub, which is a different repeat from
    // gTime's, spread over several stubs.
    graph.fragment = MakeStub(R"(:name "globals-fragment"
:output vec4 GBufferTargetA
:global sampler2DMS gGBufferSourceA
:global sampler2DShadow gSkylightTexture
:global vec3 gSkylightColor
:global float gTime
:global mat4 gSkylightTransformation
:global vec3 gSkylightColor
SHADER {
  vec4 scene = texelFetch(gGBufferSourceA, ivec2(gl_FragCoord.xy), 0);
  vec4 position = gSkylightTransformation * vec4(scene.xyz, 1.0);
  float lit = texture(gSkylightTexture, position.xyz / position.w);
  GBufferTargetA = vec4(gSkylightColor * lit, 1.0) + scene * fract(gTime);
}
)");
    ConnectParam(*graph.vertex, "position", wave);
    return graph;
}

// Outputs with and without a colour attachment, and inputs merged and sorted by name.
StubGraph GBufferTargetB() {
    StubGraph graph = StartGraph("gbuffer_target_b", kTestUber);
    // The order of the two varyings depends on how names are compared: by character code VTint
    // comes before vNormal, while ignoring case puts vNormal first.
    graph.vertex = MakeStub(R"(:name "gbuffer-vertex"
:input vec3 aPosition
:input vec3 aNormal
:output vec3 vNormal
:output vec3 VTint
:global mat4 gTransformation
SHADER {
  vNormal = aNormal;
  VTint = vec3(0.5);
  gl_Position = gTransformation * vec4(aPosition, 1.0);
}
)");
    // Returns a value and also writes an output of its own, so GBufferTargetB has to be gathered
    // from a stub that is reached only through "coverage". Both fragment stubs declare vNormal,
    // which gives the inputs something to merge.
    auto normal = MakeStub(R"(:name "gbuffer-normal"
:returns float
:input vec3 vNormal
:output vec4 GBufferTargetB
SHADER {
  GBufferTargetB = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0);
  return 1.0;
}
)");
    graph.fragment = MakeStub(R"(:name "gbuffer-color"
:input vec3 vNormal
:input vec3 VTint
:output vec4 GBufferTargetA
:output float GBufferTargetE
:param float coverage
SHADER {
  GBufferTargetA = vec4(VTint, coverage);
  GBufferTargetE = vNormal.z;
}
)");
    ConnectParam(*graph.fragment, "coverage", normal);
    return graph;
}

// The library's own "uber", whose helpers a fragment stub uses.
StubGraph LibraryUber() {
    StubGraph graph = StartGraph("library_uber", LibraryUberText());
    graph.vertex = MakeStub(R"(:name "library-vertex"
:input vec3 aPosition
SHADER {
  gl_Position = vec4(aPosition, 1.0);
}
)");
    // Saturate, PI, Hash12 and Luminance are not defined in this stub and have to come from the
    // library text. The sine makes half a wave over 64 pixels, with its peak at x = 32.
    graph.fragment = MakeStub(R"(:name "library-fragment"
:output vec4 GBufferTargetA
SHADER {
  vec3 color = Saturate(vec3(sin(gl_FragCoord.x * PI / 64.0)));
  float grain = Hash12(gl_FragCoord.xy) * 0.05;
  GBufferTargetA = vec4(color + grain, Luminance(color));
}
)");
    return graph;
}

// Holds functions, not graphs, so each lookup builds new nodes and a test cannot disturb another's
// graph. A new graph needs an entry here and in StubGraphNames; a name listed only there would
// give an empty StubGraph.
const std::map<std::string, std::function<StubGraph()>>& Makers() {
    static const std::map<std::string, std::function<StubGraph()>> makers = {
        {"one_stub", OneStub},         {"chain", Chain},     {"shared_value", SharedValue},
        {"texture", Texture},          {"globals", Globals}, {"gbuffer_target_b", GBufferTargetB},
        {"library_uber", LibraryUber},
    };
    return makers;
}

}  // namespace

const std::vector<std::string>& StubGraphNames() {
    // Written out because the map sorts its keys and would put "chain" before "one_stub".
    static const std::vector<std::string> names = {"one_stub",    "chain",   "shared_value",
                                                   "texture",     "globals", "gbuffer_target_b",
                                                   "library_uber"};
    return names;
}

StubGraph MakeStubGraph(const std::string& name) {
    const auto found = Makers().find(name);
    return found != Makers().end() ? found->second() : StubGraph{};
}

std::shared_ptr<StubNode> MakeStub(const std::string& text) {
    auto stub = std::make_shared<StubNode>();
    // The text goes in as the default value of the source slot, so no node has to be connected to
    // supply it.
    stub->GetSourceSlot().GetDefault()->SetValue(text);
    return stub;
}

bool ConnectParam(StubNode& stub, const std::string& param, const NodePtr& input) {
    Slot* slot = stub.FindSlot(param);
    // The null check comes first, so Connect is not called for an unknown parameter name.
    return slot != nullptr && slot->Connect(input);
}

TextureResource* FakeTexture() {
    // Its address serves as the pointer: it is never null, is the same on each call and stays
    // valid until the program ends.
    static char standIn;
    return reinterpret_cast<TextureResource*>(&standIn);
}

std::string ReadTextFile(const std::string& path) {
    // Binary mode keeps line endings as stored, so that texts can be compared byte for byte. A
    // file that did not open yields no characters, which leaves the result empty.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string GoldenPath(const std::string& name, const std::string& extension) {
    // For "chain" and ".frag" the path ends in /shaders/golden/chain.frag; the extension brings
    // its own dot.
    return std::string(LUMO_TEST_DATA) + "/shaders/golden/" + name + extension;
}

std::string LibraryUberText() {
    return ReadTextFile(std::string(LUMO_SOURCE_DIR) + "/engine/main/uber.shader");
}
