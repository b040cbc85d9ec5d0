#pragma once

#include <memory>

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
    // The implementation adds its inner nodes and output slot here.
};
