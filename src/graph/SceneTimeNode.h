#pragma once

#include "graph/ValueNode.h"

// Holds the time local to a scene, in beats. The scene that reaches it through listed slots
// writes it with SetValue; a float spline owns one as its time source.
class SceneTimeNode : public StaticValueNode<ValueType::Float> {};
