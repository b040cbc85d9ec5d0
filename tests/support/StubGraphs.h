#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graph/ValueNode.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubNode.h"

// Small stub graphs whose generated program texts are kept as golden files,
// tests/shaders/golden/<name>.vert and <name>.frag. Text tests compare against them; compile
// tests build the same graphs and hand the texts to the driver.
struct StubGraph {
    std::string name;
    // Holds this graph's "uber" and is the current library while the graph lives.
    std::unique_ptr<StubLibrary> library;
    std::shared_ptr<StubNode> vertex;
    std::shared_ptr<StubNode> fragment;
    std::vector<NodePtr> values;  // the value nodes that feed parameters
};

// The names of all graphs, in a fixed order.
const std::vector<std::string>& StubGraphNames();

// A fresh graph; null members when the name is unknown.
StubGraph MakeStubGraph(const std::string& name);

// A stub node that has analysed `text`.
std::shared_ptr<StubNode> MakeStub(const std::string& text);

// Connects `input` to the parameter slot `param` of `stub`; false when there is no such slot or
// it refuses the node.
bool ConnectParam(StubNode& stub, const std::string& param, const NodePtr& input);

template <ValueType N>
std::shared_ptr<StaticValueNode<N>> MakeValueNode(const ValueOf<N>& value) {
    auto node = std::make_shared<StaticValueNode<N>>();
    node->SetValue(value);
    return node;
}

// Stands for a loaded texture where only "has a texture" matters; never dereferenced.
TextureResource* FakeTexture();

// The whole file, or "" when it cannot be read.
std::string ReadTextFile(const std::string& path);

// The path of a golden file: "<source>/tests/shaders/golden/<name><extension>".
std::string GoldenPath(const std::string& name, const std::string& extension);

// The library stub file engine/main/uber.shader of the source tree.
std::string LibraryUberText();
