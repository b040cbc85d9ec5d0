#include "shaders/StubNode.h"

#include <stdexcept>
#include <utility>

#include "graph/Evaluate.h"
#include "graph/NodeRegistry.h"
#include "graph/ValueNode.h"
#include "shaders/StubAnalyzer.h"
#include "shaders/ValueStubSlot.h"

namespace {

const SlotName sourceSlotName = MakeSlotName("Source");

LUMO_NODE_CLASS(StubNode, "Stub");

// Whether `slot` takes value nodes of `type`, the test for reusing it for a parameter.
bool TakesType(const Slot& slot, ValueType type) {
    const auto index = static_cast<int32_t>(type);
    return index >= 0 && index < kValueTypeCount && slot.Accepts(valuePrototypes[index]);
}

}  // namespace

StubNode::StubNode() : source(this, sourceSlotName, SlotFlags::Named) {}

StubNode::~StubNode() = default;

void StubNode::CloneFrom(const NodePtr& original) {
    auto* other = dynamic_cast<StubNode*>(original.get());
    if (other == nullptr) {
        return;
    }
    source.SetDefault(*other->source.Get());
    clean = false;
    if (other->metadata) {
        SetName(other->metadata->name);
    }
    Evaluate(this);
}

// The new slot set is built aside and swapped in whole: a message handled while a new slot joins
// its default node sees either the old metadata with the old slots or the new with the new.
void StubNode::Operate() {
    std::shared_ptr<const StubMetadata> analysed = StubAnalyzer::FromText(*source.Get());
    if (!analysed) {
        return;  // keeps the last good metadata and slots
    }
    ClearSlotLists();
    std::vector<ParamSlot> fresh;
    fresh.reserve(analysed->params.size());
    for (const StubParam& param : analysed->params) {
        fresh.push_back(ParamSlot{&param, ReuseOrMakeSlot(param)});
    }
    metadata = std::move(analysed);
    const std::vector<ParamSlot> replaced = std::exchange(slotsByParam, std::move(fresh));
    slotsByName.clear();  // the slots not reused: their connections end here
    for (const ParamSlot& entry : slotsByParam) {
        slotsByName[*entry.param->name] = entry.slot;
    }
}

void StubNode::OnMessage(const NodeMessage& message) {
    switch (message.type) {
        case MessageType::SlotConnectionChanged:
            if (message.slot == &source) {
                clean = false;
                Evaluate(this);
            }
            NotifyDependants(MessageType::ValueChanged);
            break;
        case MessageType::ValueChanged:
            if (message.slot == &source) {
                clean = false;
                Evaluate(this);
                NotifyDependants(MessageType::ValueChanged);
            } else if (IsParamSlot(message.slot)) {
                // Another stub feeding a parameter changes the program; a value only its input.
                const NodePtr input = message.slot->GetNode();
                NotifyDependants(dynamic_cast<StubNode*>(input.get()) != nullptr
                                     ? MessageType::ValueChanged
                                     : MessageType::OutputChanged);
            }
            break;
        case MessageType::NameChanged:
            if (!message.sender) {
                if (const NodePtr text = source.GetNode()) {
                    text->SetName(GetName());
                }
            }
            break;
        default:
            break;
    }
}

Slot* StubNode::GetParamSlot(const StubParam& param) const {
    for (const ParamSlot& entry : slotsByParam) {
        if (entry.param == &param) {
            return entry.slot.get();
        }
    }
    throw std::out_of_range("not a parameter of this stub");
}

// A message may name a slot that an analysis has destroyed since it was posted; only a slot of
// the current set is looked at.
bool StubNode::IsParamSlot(const Slot* slot) const {
    for (const ParamSlot& entry : slotsByParam) {
        if (slot != nullptr && entry.slot.get() == slot) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<Slot> StubNode::ReuseOrMakeSlot(const StubParam& param) {
    const auto found = slotsByName.find(*param.name);
    if (found != slotsByName.end() && found->second && TakesType(*found->second, param.type)) {
        std::shared_ptr<Slot> slot = std::move(found->second);
        slotsByName.erase(found);
        AddSlot(slot.get(), kInputSlot);
        return slot;
    }
    return MakeParamSlot(param);
}

// A new slot registers itself and joins a new default node.
std::shared_ptr<Slot> StubNode::MakeParamSlot(const StubParam& param) {
    switch (param.type) {
        case ValueType::Float:
            return std::make_shared<ValueStubSlot<ValueType::Float>>(this, param.name, kInputSlot);
        case ValueType::Vec2:
            return std::make_shared<ValueStubSlot<ValueType::Vec2>>(this, param.name, kInputSlot);
        case ValueType::Vec3:
            return std::make_shared<ValueStubSlot<ValueType::Vec3>>(this, param.name, kInputSlot);
        case ValueType::Vec4:
            return std::make_shared<ValueStubSlot<ValueType::Vec4>>(this, param.name, kInputSlot);
        case ValueType::Texture:
            return std::make_shared<ValueSlot<ValueType::Texture>>(this, param.name, kInputSlot);
        default:
            return nullptr;  // a matrix or a type the analysis could not read
    }
}
