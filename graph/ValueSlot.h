#pragma once

#include <memory>

#include "graph/TypedSlot.h"
#include "graph/ValueNode.h"

// The range a value slot declares for its value: stored for editors, never enforced.
struct ValueRange {
    float minimum = 0.0f;
    float maximum = 1.0f;
};

// A single slot that is never empty: it holds an accepted value node or its own default node.
template <ValueType N>
class ValueSlot : public TypedSlot<ValueNode<N>> {
public:
    using Type = ValueOf<N>;

    // Every value slot is listed, whatever `flags` says. The default is joined last; the post it
    // makes is dropped while the owner is still being constructed.
    ValueSlot(Node* owner, SlotName name, SlotFlags flags, ValueRange range = {})
        : TypedSlot<ValueNode<N>>(owner, std::move(name), flags | SlotFlags::Listed),
          defaultNode(std::make_shared<StaticValueNode<N>>()),
          range(range) {
        this->Hold(defaultNode);
        this->PostToOwner(defaultNode);
    }

    // The current value. Falls back to the default when the held node resolves to no value
    // node (a ghost that resolves to nothing), so reading a value slot never fails.
    const Type* Get() const {
        Node* held = this->GetDirectNode().get();
        if (held->GetValueType() == N) {
            return static_cast<ValueNode<N>*>(held)->GetValue();  // only value nodes take N
        }
        const NodePtr node = this->GetNode();
        if (auto* value = dynamic_cast<ValueNode<N>*>(node.get())) {
            return value->GetValue();
        }
        return defaultNode->GetValue();
    }

    const std::shared_ptr<StaticValueNode<N>>& GetDefault() const { return defaultNode; }
    float GetMinimum() const { return range.minimum; }
    float GetMaximum() const { return range.maximum; }

    bool Connect(const NodePtr& node) override {
        if (node == this->GetDirectNode()) {
            return true;
        }
        if (node && !this->Accepts(node)) {
            return false;
        }
        if (!node && IsDefault()) {
            return true;
        }
        this->LeaveHeld();
        this->Hold(node ? node : defaultNode);
        this->PostToOwner(node);
        return true;
    }

    // Returns to the default whatever `node` is.
    void Disconnect(const NodePtr& node) override {
        if (!IsDefault()) {
            this->LeaveHeld();
            this->Hold(defaultNode);
            this->PostToOwner(node);
        }
    }

    void DisconnectAll(bool notify) override {
        if (!IsDefault()) {
            this->LeaveHeld();
            this->Hold(defaultNode);
            if (notify) {
                this->PostToOwner(nullptr);
            }
        }
    }

    bool AcceptsType(ValueType type) const override { return type == N; }
    bool IsDefault() const override { return this->GetDirectNode() == defaultNode; }

private:
    std::shared_ptr<StaticValueNode<N>> defaultNode;
    ValueRange range;
};

// A value slot of a type chosen at run time; null for a type outside 0 to 7.
std::unique_ptr<Slot> CreateValueSlot(ValueType type, Node* owner, SlotName name, SlotFlags flags,
                                      ValueRange range = {});
