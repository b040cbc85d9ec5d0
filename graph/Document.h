#pragma once

#include "graph/Graph.h"
#include "graph/Node.h"
#include "graph/PropertiesNode.h"
#include "graph/TypedSlot.h"

// The movie belongs to the timeline, which builds on the graph; its slot is instantiated there.
class MovieNode;
extern template class TypedSlot<MovieNode>;

// The top of a loaded document. It owns everything reachable through its slots: its graphs, its
// movie and its properties. Releasing the last reference to it releases the whole document.
class Document : public Node {
public:
    Document();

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
