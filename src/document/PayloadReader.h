#pragma once

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "graph/Node.h"

class JSONDeserializer;
class JSONReader;

// Reads the class payload of one node entry (constant values, spline points, mesh, texture and
// stub data) into the node just created for it. The loader looks readers up by the exact class
// of the node, so a class derived from one with a reader gets nothing.
class PayloadReader {
public:
    virtual ~PayloadReader() = default;
    virtual void Read(JSONDeserializer& loader, const JSONReader& entry, Node& node) const = 0;
};

// Filled during static start-up by the RegisteredPayloadReader objects; reachable from any unit.
class PayloadReaderTable {
public:
    // The last registration for a class wins.
    void Register(std::type_index nodeClass, const PayloadReader* reader);
    // The reader of the node's exact dynamic class; null when it has none. Called from the
    // loading thread only: it remembers its answers by the address of the class's type_info,
    // which spares hashing the class's name for every entry.
    const PayloadReader* Find(const Node& node) const;

private:
    std::unordered_map<std::type_index, const PayloadReader*> readers;
    mutable std::unordered_map<const std::type_info*, const PayloadReader*> found;
    mutable const std::type_info* lastClass = nullptr;  // the class asked for last, and its reader
    mutable const PayloadReader* lastReader = nullptr;
};

PayloadReaderTable& GetPayloadReaders();

// Registers a reader function for the node class T. In the reader's own .cpp:
//     void DeserializeSplineNode(JSONDeserializer&, const JSONReader& entry, FloatSplineNode&);
//     const RegisteredPayloadReader<FloatSplineNode> splineReader(DeserializeSplineNode);
template <class T>
class RegisteredPayloadReader final : public PayloadReader {
public:
    using Function = void (*)(JSONDeserializer& loader, const JSONReader& entry, T& node);

    explicit RegisteredPayloadReader(Function function) : function(function) {
        GetPayloadReaders().Register(typeid(T), this);
    }

    void Read(JSONDeserializer& loader, const JSONReader& entry, Node& node) const override {
        function(loader, entry, static_cast<T&>(node));
    }

private:
    Function function;
};
