#pragma once

#include <cstdint>
#include <memory>

#include "graph/MessageQueue.h"
#include "graph/TypedSlot.h"
#include "graph/ValueNode.h"

// The range a value slot declares for its value: stored for editors, never enforced.
struct ValueRange {
    float minimum = 0.0f;
    float maximum = 1.0f;
};

// The ranges value slots declare, numbered. A node class declares a handful, which all its nodes
// share, so a slot keeps a number in place of a range.
namespace ValueRanges {
// The number of `range`, numbering it when first met; 0 is the default range. Only the node
// classes' own constants come here, far fewer than the numbers.
uint16_t Number(const ValueRange& range);
const ValueRange& At(uint16_t number);
}  // namespace ValueRanges

// A single slot that is never empty: it holds an accepted value node or its own default node.
//
// The default node is made only when something needs it as a node: a reader of the held node, a
// caller of GetDefault, or a post that the owner receives. Until then the slot holds nothing and
// keeps the default value itself. Results and the order of messages are those of a slot that
// made the node at once; only the message of a new default value comes without a sender.
template <ValueType N>
class ValueSlot : public TypedSlot<ValueNode<N>> {
public:
    using Type = ValueOf<N>;

    // Every value slot is listed, whatever `flags` says. The default is joined last; its post is
    // dropped while the owner is still being constructed, so the node is made only for an owner
    // that already has an owner of its own.
    ValueSlot(Node* owner, SlotName name, SlotFlags flags, ValueRange range = {})
        : TypedSlot<ValueNode<N>>(owner, std::move(name), flags | SlotFlags::Listed),
          range(ValueRanges::Number(range)) {
        if (!owner->weak_from_this().expired()) {
            MakeDefault();
            this->PostToOwner(defaultNode);
        }
    }

    // The current value. Falls back to the default when the held node resolves to no value
    // node (a ghost that resolves to nothing), so reading a value slot never fails.
    const Type* Get() const {
        Node* held = this->GetHeld().get();
        if (held == nullptr) {
            return &defaultValue;
        }
        if (held->GetValueType() == N) {
            return static_cast<ValueNode<N>*>(held)->GetValue();  // only value nodes take N
        }
        const NodePtr node = this->GetNode();
        if (auto* value = dynamic_cast<ValueNode<N>*>(node.get())) {
            return value->GetValue();
        }
        return defaultNode ? defaultNode->GetValue() : &defaultValue;
    }

    const std::shared_ptr<StaticValueNode<N>>& GetDefault() const {
        MakeDefault();
        return defaultNode;
    }

    // Sets the default value. Without a default node the slot keeps the value itself and, when
    // on its default, sends a hearing owner the message the node would have sent (with no sender).
    void SetDefault(const Type& value) {
        if (defaultNode) {
            defaultNode->SetValue(value);
            return;
        }
        if (!ValueTraits<N>::Differ(defaultValue, value)) {
            return;
        }
        defaultValue = value;
        MessageQueue::Get().OpenGeneration();  // a message of its own, as SetValue would open
        if (this->GetHeld() == nullptr && this->OwnerWouldHear(MessageType::ValueChanged)) {
            this->TellOwner(MessageType::ValueChanged);
        }
    }

    float GetMinimum() const { return ValueRanges::At(range).minimum; }
    float GetMaximum() const { return ValueRanges::At(range).maximum; }

    bool Connect(const NodePtr& node) override {
        if (node && node == this->GetHeld()) {
            return true;
        }
        if (node && !this->Accepts(node)) {
            return false;
        }
        if (!node && IsDefault()) {
            return true;
        }
        if (node) {
            this->LeaveHeld();
            this->Hold(node);
        } else {
            ReturnToDefault();
        }
        this->PostToOwner(node);
        return true;
    }

    // Returns to the default whatever `node` is.
    void Disconnect(const NodePtr& node) override {
        if (!IsDefault()) {
            ReturnToDefault();
            this->PostToOwner(node);
        }
    }

    void DisconnectAll(bool notify) override {
        if (!IsDefault()) {
            ReturnToDefault();
            if (notify) {
                this->PostToOwner(nullptr);
            }
        }
    }

    // A node that resolves to a value node of type N. The type is read rather than cast for:
    // only ValueNode<N> sets N, and every connection of a document asks.
    bool Accepts(const NodePtr& node) const override {
        if (!node) {
            return false;
        }
        if (node->GetValueType() != ValueType::None) {
            return node->GetValueType() == N;  // a value node stands for itself
        }
        const NodePtr resolved = node->Resolve();
        return resolved && resolved->GetValueType() == N;
    }
    bool AcceptsType(ValueType type) const override { return type == N; }
    ValueType GetValueType() const override { return N; }
    bool IsDefault() const override {
        const NodePtr& held = this->GetHeld();
        return !held || held == defaultNode;
    }

protected:
    const NodePtr& MakeHeldDefault() const override {
        MakeDefault();
        return this->GetHeld();
    }

private:
    // Makes the default node with the default value; holds it when the slot is on its default.
    // Const because readers of the held node make it; the value a reader sees does not change.
    void MakeDefault() const {
        if (defaultNode) {
            return;
        }
        auto* self = const_cast<ValueSlot*>(this);
        self->defaultNode = std::make_shared<StaticValueNode<N>>(defaultValue);
        if (!this->GetHeld()) {
            self->Hold(defaultNode);
        }
    }

    void ReturnToDefault() {
        this->LeaveHeld();
        if (defaultNode) {
            this->Hold(defaultNode);
        }
    }

    // The number and a small default first: they fit in the tail of the slot base.
    uint16_t range;
    Type defaultValue{};  // the default while no default node exists; the node's value after
    std::shared_ptr<StaticValueNode<N>> defaultNode;  // null until made
};

// A value slot of a type chosen at run time; null for a type outside 0 to 7.
std::unique_ptr<Slot> CreateValueSlot(ValueType type, Node* owner, SlotName name, SlotFlags flags,
                                      ValueRange range = {});
