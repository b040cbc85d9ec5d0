#pragma once

#include <vector>

#include "graph/Node.h"

// Makes every slot of every node reachable from `roots` let go of what it holds, without
// messages. Nodes connected in a cycle hold each other and are never freed by shared ownership;
// after this they are, so whatever memory stays held afterwards is a real leak. Reaches through
// listed and dependency slots, what ghosts stand for, and the copies whose slots they list.
void Untangle(const std::vector<NodePtr>& roots);
