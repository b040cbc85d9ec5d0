#pragma once

#include "graph/Graph.h"
#include "graph/Node.h"
#include "graph/PropertiesNode.h"
#include "graph/TypedSlot.h"
#include "timeline/MovieNode.h"

// The top of a loaded document. It owns everything reachable through its slots: its graphs, its
// movie and its properties. Releasing the last reference to it releases the whole document.
class Document : public Node {
public:
    Document();

    TypedSlot<Graph>& Graphs() { return graphs; }
    TypedSlot<MovieNode>& Movie() { return movie; }
    TypedSlot<PropertiesNode>& Properties() { return properties; }

    // Null when the document has no movie.
    std::shared_ptr<MovieNode> GetMovie() const;
    // The tempo in beats per minute: the properties' "BPM", or null without properties.
    const float* GetTempo() const;

private:
    TypedSlot<Graph> graphs;
    TypedSlot<MovieNode> movie;
    TypedSlot<PropertiesNode> properties;
};
