#pragma once

#include "graph/Node.h"
#include "graph/TypedSlot.h"

// The movie of a document: its tracks of clips. Declared here so that a document's "movie" slot
// accepts only movies.
class MovieNode : public Node {};
