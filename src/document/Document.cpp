/*
 * Defines the document node and how a loaded document is owned. HandOut puts the node, its members
 * and its textures into a LoadedDocument and returns a node pointer that keeps that object alive.
 * When the last such pointer goes, the destructor cuts the cycles before the node and textures are
 * released.
 */
#include "document/Document.h"

#include "gl/TextureResource.h"
#include "graph/Evaluate.h"
#include "graph/NodeRegistry.h"

namespace {

const SlotName graphsName = MakeSlotName("graphs");
const SlotName movieName = MakeSlotName("movie");
const SlotName propertiesName = MakeSlotName("properties");

LUMO_NODE_CLASS(Document, "Document");

// What a handed-out reference owns: the node, the textures of its nodes and, weakly, the nodes
// loaded with it. The textures are released last, after the nodes that read them.
struct LoadedDocument {
    // Fields are destroyed in reverse order of declaration, so this one must stay first.
    std::vector<std::shared_ptr<TextureResource>> textures;
    std::shared_ptr<Document> node;
    std::vector<std::weak_ptr<Node>> members;

    // Members already freed fail to lock and are skipped. The strong references in `alive` keep
    // the others from being freed while BreakCycles works on them.
    ~LoadedDocument() {
        std::vector<NodePtr> alive;
        alive.reserve(members.size());
        for (const std::weak_ptr<Node>& member : members) {
            if (NodePtr node = member.lock()) {
                alive.push_back(std::move(node));
            }
        }
        BreakCycles(alive);
    }
};

}  // namespace

std::shared_ptr<Document> Document::HandOut(
    std::shared_ptr<Document> node, const std::vector<NodePtr>& members,
    std::vector<std::shared_ptr<TextureResource>> textures) {
    auto loaded = std::make_shared<LoadedDocument>();
    loaded->textures = std::move(textures);
    loaded->node = std::move(node);
    loaded->members.assign(members.begin(), members.end());
    Document* document = loaded->node.get();
    // Aliasing constructor: the result points at the node but shares ownership of `loaded`.
    return std::shared_ptr<Document>(std::move(loaded), document);
}

Document::Document()
    : graphs(this, graphsName, kInputSlot | SlotFlags::Multi),
      movie(this, movieName, kInputSlot),
      properties(this, propertiesName, kInputSlot) {
    HearOnly<Document>(Hearing::None);
}

const float* Document::GetTempo() const {
    auto node = std::dynamic_pointer_cast<PropertiesNode>(properties.GetNode());
    return node ? node->Bpm().Get() : nullptr;
}
