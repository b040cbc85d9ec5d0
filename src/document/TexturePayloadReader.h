#pragma once

#include "document/EnumMapper.h"
#include "graph/ValueNode.h"

class JSONDeserializer;
class JSONReader;

// The names of the texture formats in documents, by TextureFormat.
extern const EnumMapper<char> textureFormats[];

// Reads a "Texture" entry: "width", "height", "type" and the blue-first pixels in "base64", and
// gives the node a texture made by the ResourceCache. An unknown type is reported and gets the
// OpenGL layer's placeholder; data shorter than the pixels need is reported and zero-filled. A
// size that is not positive, that the driver cannot take or whose pixels overflow 32 bits is
// reported and leaves the node without a texture, as does the lack of a cache.
void DeserializeTextureNode(JSONDeserializer& loader, const JSONReader& entry,
                            StaticValueNode<ValueType::Texture>& node);
