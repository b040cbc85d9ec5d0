#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"
#include "document/NodeIds.h"
#include "graph/Node.h"

class EntrySlot;
class EntryStream;
class JSONPath;
class JSONReader;
class NodeClass;
class Slot;
struct TextureResource;

// Turns the text of a document into a live node graph, all inside its constructor: the first
// pass creates every node of "nodes" and reads its class payload as the text is read, entry by
// entry (EntryStream), keeping only the slot entries; the second applies those (ghost flags,
// connections by id, default values), so a connection may name a node whose entry comes later.
// A text that turns out not to parse loads nothing and logs only its own Error line. Documents come
// from outside: whatever is wrong with an entry is reported with one Error line naming the entry,
// and loading goes on with the rest.
//
// The loader keeps every node it created alive until it is destroyed; afterwards only what the
// document node reaches through its slots (or another owner holds) survives: the loader cuts the
// cycles among the others as it goes. The document is handed out (Document::HandOut) so that
// releasing it frees its own cycles too.
class JSONDeserializer {
public:
    // Texts nested deeper than this are refused before anything deeper is built: parsing and
    // copying an entry's slot entries both recurse once per level.
    static constexpr int kMaxDepth = 64;

    explicit JSONDeserializer(const std::string& text);
    ~JSONDeserializer();
    JSONDeserializer(const JSONDeserializer&) = delete;
    JSONDeserializer& operator=(const JSONDeserializer&) = delete;

    // The node of the last entry of class "Document", handed out as the owner of every node
    // loaded; null when there was none.
    std::shared_ptr<Document> GetDocument() const { return document; }
    void SetDocument(std::shared_ptr<Document> node) { document = std::move(node); }
    // The node created last under `id`; null when no entry defined it. The reference is into
    // the list of created nodes: valid until the next node is created.
    const NodePtr& FindNode(int32_t id) const;
    // Every node the first pass created, in entry order.
    const std::vector<NodePtr>& GetCreatedNodes() const { return created; }
    // For the texture reader: a texture made for a node of this text, which the document hands
    // back to the resource cache when it goes (with the loader when there is no document).
    void KeepTexture(std::shared_ptr<TextureResource> texture) {
        textures.push_back(std::move(texture));
    }

private:
    // An entry that made a node, kept for the second pass: its slot entries, copied out of the
    // entry's tree, which does not outlive the entry's turn.
    struct KeptEntry {
        size_t index;
        int32_t id;
        rapidjson::Value slots;
    };

    void ReadEntry(const rapidjson::Value& object, size_t index, std::vector<KeptEntry>& kept,
                   rapidjson::MemoryPoolAllocator<>& keptPool);
    static bool IsLoadable(const EntryStream& stream, const rapidjson::ParseResult& result);
    static void ReportUnloadable(const EntryStream& stream, const rapidjson::ParseResult& result);
    // Lets go of every node made from a text that is not loaded after all.
    void DropCreated();

    // The entry's first "slots" member when it made a node; null otherwise.
    const rapidjson::Value* CreateNode(JSONReader& entry);
    NodePtr MakeNode(const JSONReader& entry, std::string_view className);
    // The registered class of that name; null when there is none.
    const NodeClass* FindClass(std::string_view className);
    // The second pass.
    void ConnectKept(const std::vector<KeptEntry>& kept);
    // `name` and `position`: the entry's members, null where it has none.
    void ReadEditorData(const JSONReader& entry, const rapidjson::Value* name,
                        const rapidjson::Value* position, Node& node);

    void ConnectSlots(JSONReader& entry, const rapidjson::Value& slots);
    const rapidjson::Value* ConnectOriginal(const JSONReader& entry, Node& node,
                                            const rapidjson::Value& slots);
    void ApplySlotEntry(const JSONReader& entry, Node& node, std::string_view slotName,
                        const rapidjson::Value& settings, bool connectionDone);
    void ConnectIds(const JSONReader& entry, EntrySlot& slot, const rapidjson::Value& ids,
                    const JSONPath& path);
    void ConnectId(const JSONReader& entry, EntrySlot& slot, const rapidjson::Value& id,
                   const JSONPath& path);
    // `value`: the slot entry's "default" member, null when it has none.
    void SetDefault(const JSONReader& entry, Slot& slot, const rapidjson::Value* value,
                    const JSONPath& path);

    // FindClass: the names looked up so far with their classes (null for none), the first few.
    struct MetClass {
        std::string name;
        const NodeClass* nodeClass;
    };
    static constexpr size_t kClassesKept = 32;

    NodeIds nodesById;  // places in `created`
    std::vector<MetClass> classesMet;
    size_t lastMet = 0;  // the place in `classesMet` of the class found last
    bool nodeLimitReported = false;
    std::vector<NodePtr> created;  // every node made, kept alive while loading
    std::shared_ptr<Document> document;
    std::vector<std::shared_ptr<TextureResource>> textures;  // for the document to release
};

// Loads a document from its text; null when it has no "Document" entry or cannot be read.
std::shared_ptr<Document> LoadDocument(const std::string& text);
