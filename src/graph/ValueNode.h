#pragma once

#include <array>

#include "graph/Node.h"
#include "math/ValueType.h"

// A node that carries a value of type N. Nodes that compute their value call Evaluate on
// themselves in GetValue before returning it.
template <ValueType N>
class ValueNode : public Node {
public:
    using Type = ValueOf<N>;

    ValueNode() { valueType = N; }

    // A value node stands for itself, so a slot holding one reads it without resolving.
    NodePtr Resolve() final { return Node::Resolve(); }

    // Valid until the node is destroyed or its value replaced.
    virtual const Type* GetValue() = 0;
};

// A constant: literals of documents, slot defaults, and the base of the time nodes.
template <ValueType N>
class StaticValueNode : public ValueNode<N> {
public:
    using Type = ValueOf<N>;

    // A constant holds nothing and reacts to nothing.
    StaticValueNode() { this->template HearOnly<StaticValueNode>(Hearing::None); }
    explicit StaticValueNode(const Type& initial) : StaticValueNode() { value = initial; }

    const Type* GetValue() override { return &value; }

    // Stores and notifies ValueChanged only when the value differs; NaN always differs.
    void SetValue(const Type& newValue) {
        if (ValueTraits<N>::Differ(value, newValue)) {
            value = newValue;
            this->NotifyDependants(MessageType::ValueChanged);
        }
    }

private:
    Type value{};  // the type's default; a Matrix starts as the identity
};

// One constant of each value type 0 to 7, never connected or changed: probes for
// `slot.Accepts(valuePrototypes[t])`.
// Made during static start-up, never destroyed.
extern const std::array<NodePtr, kValueTypeCount>& valuePrototypes;
