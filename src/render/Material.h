#pragma once

#include <memory>

#include "graph/Node.h"
#include "graph/TypedSlot.h"

class Pass;

// Names the passes a mesh is drawn with: pass index 0 for the shadow map, 1 for the image.
class Material : public Node {
public:
    static constexpr int32_t kShadowPass = 0;
    static constexpr int32_t kSolidPass = 1;

    Material();

    // "Shadow Pass" for index 0, "Solid Pass" for 1; null for any other index or when empty.
    std::shared_ptr<Pass> GetPass(int32_t index) const;

    // A connection change reaches the material's dependants as OutputChanged.
    void OnMessage(const NodeMessage& message) override;

    TypedSlot<Pass>& SolidPass() { return solidPass; }
    TypedSlot<Pass>& ShadowPass() { return shadowPass; }

private:
    TypedSlot<Pass> solidPass;
    TypedSlot<Pass> shadowPass;
};
