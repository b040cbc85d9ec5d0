#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graph/Node.h"
#include "graph/ValueSlot.h"
#include "shaders/StubMetadata.h"

// A node that holds the text of one shader stub in its "Source" slot, analyses it and grows one
// input slot per parameter (a float or vector parameter takes a value node of its type or another
// stub, a texture parameter a texture value node; a matrix parameter gets no slot). Each new text
// is analysed at once; slots are reused by name and type, so connections survive an edit.
class StubNode : public Node {
public:
    struct ParamSlot {
        const StubParam* param;      // points into the node's current metadata
        std::shared_ptr<Slot> slot;  // null for a parameter that gets no slot
    };

    StubNode();
    ~StubNode() override;

    void CloneFrom(const NodePtr& original) override;
    void Operate() override;
    void OnMessage(const NodeMessage& message) override;

    // None until the first text with a name has been analysed.
    const std::shared_ptr<const StubMetadata>& GetMetadata() const { return metadata; }
    // In the order the parameters are declared.
    const std::vector<ParamSlot>& GetParamSlots() const { return slotsByParam; }
    // The slot of a parameter of the current metadata, possibly null; throws std::out_of_range
    // for a parameter that is not one of them.
    Slot* GetParamSlot(const StubParam& param) const;
    // Documents set the text with SetValue on its default node, then Evaluate the node.
    ValueSlot<ValueType::String>& GetSourceSlot() { return source; }

private:
    bool IsParamSlot(const Slot* slot) const;
    std::shared_ptr<Slot> ReuseOrMakeSlot(const StubParam& param);
    std::shared_ptr<Slot> MakeParamSlot(const StubParam& param);

    ValueSlot<ValueType::String> source;
    std::shared_ptr<const StubMetadata> metadata;
    std::vector<ParamSlot> slotsByParam;
    // The slots of the last analysis by parameter name, for the next analysis to reuse.
    std::map<std::string, std::shared_ptr<Slot>> slotsByName;
};
