#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/NodeIds.h"
#include "graph/Document.h"
#include "graph/Node.h"

class JSONPath;
class JSONReader;
class Slot;

// Turns the text of a document into a live node graph, all inside its constructor: the first
// pass creates every node of "nodes" and reads its class payload, the second applies the slot
// entries (ghost flags, connections by id, default values), so a connection may name a node
// whose entry comes later. Documents come from outside: whatever is wrong with an entry is
// reported with one Error line naming the entry, and loading goes on with the rest.
//
// The loader keeps every node it created alive until it is destroyed; afterwards only what the
// document node reaches through its slots (or another owner holds) survives: the loader cuts the
// cycles among the others as it goes. The document is handed out (Document::HandOut) so that
// releasing it frees its own cycles too.
class JSONDeserializer {
public:
    // Texts nested deeper than this are refused before a tree is built: parsing and releasing
    // the tree both recurse once per level.
    static constexpr int kMaxDepth = 64;

    explicit JSONDeserializer(const std::string& text);
    ~JSONDeserializer();
    JSONDeserializer(const JSONDeserializer&) = delete;
    JSONDeserializer& operator=(const JSONDeserializer&) = delete;

    // The node of the last entry of class "Document", handed out as the owner of every node
    // loaded; null when there was none.
    std::shared_ptr<Document> GetDocument() const { return document; }
    void SetDocument(std::shared_ptr<Document> node) { document = std::move(node); }
    // The node created last under `id`; null when no entry defined it.
    const NodePtr& FindNode(int32_t id) const { return nodesById.Find(id); }
    // Every node the first pass created, in entry order.
    const std::vector<NodePtr>& GetCreatedNodes() const { return created; }

private:
    bool Parse(const std::string& text, rapidjson::Document& tree);
    const rapidjson::Value* FindNodesArray(const rapidjson::Document& tree);

    bool CreateNode(JSONReader& entry);
    NodePtr MakeNode(const JSONReader& entry, const std::string& className);
    void ReadEditorData(const JSONReader& entry, Node& node);

    void ConnectSlots(JSONReader& entry);
    const rapidjson::Value* ConnectOriginal(const JSONReader& entry, Node& node,
                                            const rapidjson::Value& slots);
    void ApplySlotEntry(const JSONReader& entry, Node& node, std::string_view slotName,
                        const rapidjson::Value& settings, bool connectionDone);
    void ConnectIds(const JSONReader& entry, Node& node, std::string_view slotName,
                    const rapidjson::Value& ids, const JSONPath& path);
    void ConnectId(const JSONReader& entry, Node& node, std::string_view slotName,
                   const rapidjson::Value& id, const JSONPath& path);
    void SetDefault(const JSONReader& entry, Slot& slot, const rapidjson::Value& settings,
                    const JSONPath& path);

    NodeIds nodesById;
    std::vector<NodePtr> created;  // every node made, kept alive while loading
    std::shared_ptr<Document> document;
};

// Loads a document from its text; null when it has no "Document" entry or cannot be read.
std::shared_ptr<Document> LoadDocument(const std::string& text);
