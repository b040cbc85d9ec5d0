#pragma once

#include <memory>
#include <vector>

#include "document/PropertiesNode.h"
#include "graph/Graph.h"
#include "graph/Node.h"
#include "graph/TypedSlot.h"
#include "timeline/MovieNode.h"

// The top of a loaded document. It owns everything reachable through its slots: its graphs, its
// movie and its properties. Releasing the last reference to it releases the whole document.
//
// Connections may form cycles (operators feeding each other, a ghost read by what it stands
// for, graphs listing each other), which shared ownership alone never frees. A loaded document
// is therefore handed out by HandOut: when the last reference handed out goes, the cycles among
// the nodes loaded with it are cut first (BreakCycles), and everything is freed. A node that
// someone still holds at that moment survives whole, but for the connections that closed a
// cycle through it, and goes when its holder lets go: the player may release the movie before
// or after the document. Nodes are borrowed from the document: keep a handed-out reference for
// as long as the cycles among them are to stay.
struct TextureResource;

class Document : public Node {
public:
    Document();

    // A reference to `node` that owns it as a whole, with `members` the nodes loaded with it
    // (kept weakly) and `textures` the textures made for them, which go once the cycles are cut.
    // Copies of it, and pointers cast from it, share that ownership. A texture node kept past
    // the document keeps a texture that is gone: hold the document for as long as its nodes.
    static std::shared_ptr<Document> HandOut(
        std::shared_ptr<Document> node, const std::vector<NodePtr>& members,
        std::vector<std::shared_ptr<TextureResource>> textures = {});

    TypedSlot<Graph>& Graphs() { return graphs; }
    TypedSlot<MovieNode>& Movie() { return movie; }
    TypedSlot<PropertiesNode>& Properties() { return properties; }

    // Null when the document has no movie.
    std::shared_ptr<MovieNode> GetMovie() const { return movie.GetTyped(); }
    // The tempo in beats per minute: the properties' "BPM", or null without properties.
    const float* GetTempo() const;

private:
    TypedSlot<Graph> graphs;
    TypedSlot<MovieNode> movie;
    TypedSlot<PropertiesNode> properties;
};
