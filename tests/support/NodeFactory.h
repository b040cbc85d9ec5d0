#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "graph/NodeRegistry.h"
#include "graph/ValueNode.h"

using FloatNode = StaticValueNode<ValueType::Float>;

// A node of a registered class, made the way documents make it; null (and a test failure) when
// the name is unknown or the class is not a T.
template <class T>
std::shared_ptr<T> Create(const char* className) {
    const NodeClass* nodeClass = GetRegistry().FindByName(className);
    EXPECT_NE(nodeClass, nullptr) << className;
    return nodeClass ? std::dynamic_pointer_cast<T>(nodeClass->Create()) : nullptr;
}

template <ValueType N>
std::shared_ptr<StaticValueNode<N>> MakeValue(const ValueOf<N>& value) {
    auto node = std::make_shared<StaticValueNode<N>>();
    node->SetValue(value);
    return node;
}

inline std::shared_ptr<FloatNode> MakeFloat(float value) {
    return MakeValue<ValueType::Float>(value);
}
