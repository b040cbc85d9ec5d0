#pragma once

#include "render/MeshNode.h"

// A mesh read from a document: the loader gives it the mesh (SetMesh). Reacts to no message.
class StaticMeshNode : public MeshNode {};
