#pragma once

#include <rapidjson/document.h>
#include <rapidjson/error/error.h>

#include <string>

// The tree of a document's whole text, parsed once. Documents come from outside: a text nested
// deeper than the limit is refused during that parse, before anything deeper is built, since the
// parse recurses once per level. The loader reads the entries of the root's first "nodes" member
// from the tree, which lives as long as this object.
class DocumentTree {
public:
    enum class Nodes { Missing, NotArray, Array };

    DocumentTree(const std::string& text, int maxDepth);

    bool TooDeep() const { return tooDeep; }
    // The parse's outcome; an error at the offset where it stopped when TooDeep.
    const rapidjson::ParseResult& Result() const { return result; }
    bool RootIsObject() const { return !result.IsError() && tree.IsObject(); }
    Nodes GetNodes() const;
    // The root's first "nodes" member; valid only when GetNodes() is Array.
    const rapidjson::Value& NodesArray() const { return *nodes; }

private:
    rapidjson::Document tree;
    rapidjson::ParseResult result;
    const rapidjson::Value* nodes = nullptr;  // null when the root has no "nodes"
    bool tooDeep = false;
};
