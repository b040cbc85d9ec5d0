#pragma once

#include "graph/Node.h"

// The movie of a document: its tracks of clips. Declared here so that a document's "movie" slot
// accepts only movies.
class MovieNode : public Node {};
