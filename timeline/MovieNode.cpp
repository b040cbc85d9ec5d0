#include "timeline/MovieNode.h"

// The document's "movie" slot, declared in the graph without the class.
template class TypedSlot<MovieNode>;
