#pragma once

#include <memory>
#include <vector>

#include "graph/Node.h"
#include "graph/Slot.h"

class Material;
class Pass;
class StubNode;

// A ready-made material: the library's solid-pass stubs in stub nodes of its own, drawn by an
// inner pass, with the post-processor's shared shadow pass for the shadow map. Its slots are the
// parameters of the fragment stub ("material/solid/solidPass-fragment"), under the stub's names,
// rebuilt whenever the stub's slots change. It resolves to its inner material, so a drawable's
// "Material" slot takes it. The inner nodes belong to it and appear in no document.
//
// Without the two solid stubs in the stub library it has no slots and draws nothing; without a
// post-processor it has no shadow pass and casts no shadow. Each is said in one Error line.
class SolidMaterial : public Node {
public:
    SolidMaterial();
    ~SolidMaterial() override;

    NodePtr Resolve() override;
    // UpstreamConnectionChanged rebuilds the slot list.
    void OnMessage(const NodeMessage& message) override;

    const std::shared_ptr<Material>& GetMaterial() const;
    const std::shared_ptr<Pass>& GetPass() const;

private:
    void ConnectShadowPass();
    void WireStubs(const NodePtr& vertexText, const NodePtr& fragmentText);
    // The fragment stub's parameter slots become this node's own, under their names.
    void RebuildSlotList();

    std::shared_ptr<Material> material;
    std::shared_ptr<Pass> pass;
    std::shared_ptr<StubNode> vertexStub;
    std::shared_ptr<StubNode> fragmentStub;
    // Holds the inner material, so that messages about it reach this node; in no slot list.
    Slot output;
    // The slots registered as this node's, owned by the fragment stub. Kept alive here as well:
    // a new text of the stub may drop some of them before this node hears of it.
    std::vector<std::shared_ptr<Slot>> paramSlots;
    bool hasStubs = false;  // the library had both stubs
};
