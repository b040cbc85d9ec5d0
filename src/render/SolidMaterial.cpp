/*
 * Assembles a solid surface for the graph: two library texts feed private vertex and fragment
 * stubs, the stubs feed a pass, and the pass goes into a material that stands in for this node
 * when it is resolved. The shadow pass is shared, taken from the post-processor. The fragment
 * stub's parameters appear as this node's own input slots. The stub library and the post-processor
 * must exist before the constructor runs, as neither is looked up again later.
 */
#include "render/SolidMaterial.h"

#include "core/Logger.h"
#include "graph/Evaluate.h"
#include "graph/NodeRegistry.h"
#include "render/Material.h"
#include "render/PostProcessor.h"
#include "shaders/LibraryStubs.h"
#include "shaders/Pass.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubNode.h"

namespace {

const SlotName outputName = MakeSlotName("");

LUMO_NODE_CLASS(SolidMaterial, "Solid Material");

// The pass settings of a solid surface: culls front faces (the outside of the clockwise meshes
// shows) and writes its colour as it is.
constexpr float kFaceMode = 0.0f;
constexpr float kBlending = 1.0f;

// The node that holds the text of the library stub `name`; null when there is no such stub.
NodePtr LibraryText(const StubLibrary* library, const char* name) {
    const std::shared_ptr<StubNode> stub = library != nullptr ? library->FindStub(name) : nullptr;
    return stub ? stub->GetSourceSlot().GetDirectNode() : nullptr;
}

}  // namespace

SolidMaterial::SolidMaterial()
    : material(std::make_shared<Material>()),
      pass(std::make_shared<Pass>()),
      vertexStub(std::make_shared<StubNode>()),
      fragmentStub(std::make_shared<StubNode>()),
      output(this, outputName, SlotFlags::None) {
    const StubLibrary* library = StubLibrary::TryGet();
    const NodePtr vertexText = LibraryText(library, LibraryStub::kSolidVertex);
    const NodePtr fragmentText = LibraryText(library, LibraryStub::kSolidFragment);
    // Checked before anything is connected, so a failure leaves hasStubs false and OnMessage does
    // not try to list slots. With both texts missing, the log names the vertex stub.
    if (!vertexText || !fragmentText) {
        Log(LogLevel::Error, LOG_PREFIX,
            "The stub library holds no \"%s\" stub; this solid material has no slots and draws "
            "nothing.",
            vertexText ? LibraryStub::kSolidFragment : LibraryStub::kSolidVertex);
        return;
    }
    ConnectShadowPass();
    WireStubs(vertexText, fragmentText);
    // Set only after the wiring, so an upstream change heard meanwhile starts no rebuild on
    // half-connected stubs; the call below does it once.
    hasStubs = true;
    RebuildSlotList();
}

SolidMaterial::~SolidMaterial() = default;

// The stub nodes run the library's texts with parameter slots of their own.
void SolidMaterial::WireStubs(const NodePtr& vertexText, const NodePtr& fragmentText) {
    vertexStub->GetSourceSlot().Connect(vertexText);
    fragmentStub->GetSourceSlot().Connect(fragmentText);
    pass->GetVertexShaderSlot().Connect(vertexStub);
    pass->GetFragmentShaderSlot().Connect(fragmentStub);
    pass->SetDepthTest(true);
    pass->GetBlendingSlot().SetDefault(kBlending);
    pass->GetFaceModeSlot().SetDefault(kFaceMode);
    material->SolidPass().Connect(pass);
    output.Connect(material);
}

void SolidMaterial::ConnectShadowPass() {
    PostProcessor* postProcessor = PostProcessor::TryGet();
    if (postProcessor == nullptr) {
        Log(LogLevel::Error, LOG_PREFIX, "No post-processor: this solid material casts no shadow.");
        return;
    }
    material->ShadowPass().Connect(postProcessor->GetShadowPass());
}

// The slot list takes raw pointers, so it is emptied while paramSlots still owns the old slots,
// and paramSlots then shares ownership of the new ones. The stub is evaluated before its
// parameters are read, so that they match its present text.
void SolidMaterial::RebuildSlotList() {
    ClearSlotLists();
    Evaluate(fragmentStub);
    paramSlots.clear();
    for (const StubNode::ParamSlot& entry : fragmentStub->GetParamSlots()) {
        if (entry.slot) {
            AddSlot(entry.slot.get(), kInputSlot);
            paramSlots.push_back(entry.slot);
        }
    }
}

NodePtr SolidMaterial::Resolve() {
    return material;
}

// A new connection upstream can change the shader text and with it the parameters, so the slots
// are listed again.
void SolidMaterial::OnMessage(const NodeMessage& message) {
    if (message.type == MessageType::UpstreamConnectionChanged && hasStubs) {
        RebuildSlotList();
    }
}

const std::shared_ptr<Material>& SolidMaterial::GetMaterial() const {
    return material;
}

const std::shared_ptr<Pass>& SolidMaterial::GetPass() const {
    return pass;
}
