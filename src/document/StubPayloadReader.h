#pragma once

class JSONDeserializer;
class JSONReader;
class StubNode;

// Reads the "source" text of a "Stub" entry into the stub and analyses it at once, so that the
// parameter slots exist when the loader's second pass applies the entry's slot entries. A
// missing or non-string "source" is reported and leaves the stub without a text.
void DeserializeStubNode(JSONDeserializer& loader, const JSONReader& entry, StubNode& node);
