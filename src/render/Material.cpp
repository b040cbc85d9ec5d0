/*
 * Maps a pass index to one of two input slots and tells dependants when a slot's connection
 * changes. Other messages are not passed on from here.
 */
#include "render/Material.h"

#include "graph/NodeRegistry.h"
#include "shaders/Pass.h"

namespace {

const SlotName solidPassName = MakeSlotName("Solid Pass");
const SlotName shadowPassName = MakeSlotName("Shadow Pass");

LUMO_NODE_CLASS(Material, "Material");

}  // namespace

Material::Material()
    : solidPass(this, solidPassName, kInputSlot), shadowPass(this, shadowPassName, kInputSlot) {}

std::shared_ptr<Pass> Material::GetPass(int32_t index) const {
    // An empty slot and an unknown index both give null, on which Drawable skips the mesh and its
    // children.
    switch (index) {
        case kShadowPass:
            return shadowPass.GetTyped();
        case kSolidPass:
            return solidPass.GetTyped();
        default:
            return nullptr;
    }
}

void Material::OnMessage(const NodeMessage& message) {
    if (message.type == MessageType::SlotConnectionChanged) {
        PostMessage(MessageType::OutputChanged, nullptr, nullptr);
    }
}
