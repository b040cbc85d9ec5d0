/*
 * Turns the reader's events into one small tree per element of the root's "nodes" array.
 * BeginValue decides what each starting value is; while an element is being built, events also go
 * to the builder, and EndValue hands the finished tree to the callback and empties the pool. Parse
 * does not reset the depth or the findings, so an instance serves one text.
 */
#include "document/EntryStream.h"

#include <cstring>
#include <utility>

namespace {

constexpr size_t kFirstBlockBytes = 256 << 10;  // most elements fit: no allocation for them
constexpr size_t kBlockBytes = 1 << 20;
constexpr size_t kStackBytes = 1 << 10;
constexpr int kNodesDepth = 2;  // the depth inside the "nodes" array

// A generator for Populate that adds nothing: the value the handler members built is taken.
template <class Builder>
bool TakeTheBuiltValue(Builder&) {
    return true;
}

}  // namespace

EntryStream::EntryStream(int maxDepth, std::function<void()> onNodes,
                         std::function<void(const Value&)> onEntry)
    : maxDepth(maxDepth),
      onNodes(std::move(onNodes)),
      onEntry(std::move(onEntry)),
      firstBlock(new char[kFirstBlockBytes]),
      pool(firstBlock.get(), kFirstBlockBytes, kBlockBytes),
      element(&pool, kStackBytes, &pool) {}

rapidjson::ParseResult EntryStream::Parse(const std::string& text) {
    rapidjson::StringStream input(text.c_str());
    rapidjson::Reader reader;
    return reader.Parse(input, *this);
}

void EntryStream::BeginValue(Kind kind) {
    if (building) {
        return;
    }
    if (depth == 0) {
        rootIsObject = kind == Kind::Object;
    } else if (depth == 1 && nodesKeyPending) {
        nodesKeyPending = false;
        nodes = kind == Kind::Array ? Nodes::Array : Nodes::NotArray;
        if (nodes == Nodes::Array) {
            inNodes = true;
            onNodes();
        }
    } else if (inNodes && depth == kNodesDepth) {
        building = true;
    }
}

bool EntryStream::EndValue() {
    // In {"nodes":[{"a":[1]}]} the element opens at depth 3 and its array at 4; closing them gives
    // 3, then 2, and only then is the element complete.
    if (building && depth == kNodesDepth) {
        // The element is the one value on the builder's stack: taken as its root.
        element.Populate(TakeTheBuiltValue<Builder>);
        onEntry(element);
        // The element must stop pointing into the pool before its memory is reused.
        element.SetNull();
        pool.Clear();
        building = false;
    }
    return true;
}

bool EntryStream::Key(const char* text, rapidjson::SizeType length, bool copy) {
    if (building) {
        return element.Key(text, length, copy);
    }
    // A later duplicate "nodes" is ignored, since the first one's value has already changed
    // `nodes`.
    if (depth == 1 && rootIsObject && nodes == Nodes::Missing && length == 5 &&
        std::memcmp(text, "nodes", 5) == 0) {
        nodesKeyPending = true;
    }
    return true;
}

bool EntryStream::Open(Kind kind) {
    // Runs before the count goes up: BeginValue judges by the depth of the surrounding container.
    BeginValue(kind);
    tooDeep = ++depth > maxDepth;
    if (tooDeep) {
        // False stops the reader with an error; `tooDeep` tells this from bad syntax.
        return false;
    }
    if (building) {
        return kind == Kind::Object ? element.StartObject() : element.StartArray();
    }
    return true;
}

bool EntryStream::StartObject() {
    return Open(Kind::Object);
}

bool EntryStream::StartArray() {
    return Open(Kind::Array);
}

bool EntryStream::EndObject(rapidjson::SizeType members) {
    --depth;
    if (building) {
        element.EndObject(members);
    }
    return EndValue();
}

bool EntryStream::EndArray(rapidjson::SizeType elements) {
    --depth;
    if (building) {
        element.EndArray(elements);
    } else if (inNodes && depth == kNodesDepth - 1) {
        inNodes = false;  // the "nodes" array is done
    }
    return EndValue();
}
