/*
 * Gives a stub node its source text and evaluates the node straight after. Both steps are skipped
 * when "source" cannot be read.
 */
#include "document/StubPayloadReader.h"

#include <string>

#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "graph/Evaluate.h"
#include "shaders/StubNode.h"

namespace {

const RegisteredPayloadReader<StubNode> stubReader(DeserializeStubNode);

}  // namespace

void DeserializeStubNode(JSONDeserializer&, const JSONReader& entry, StubNode& node) {
    std::string source;
    if (!entry.ReadString(entry.GetEntry(), "", "source", source)) {
        return;
    }
    node.GetSourceSlot().SetDefault(source);
    Evaluate(&node);
}
