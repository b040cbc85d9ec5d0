#pragma once

#include <rapidjson/document.h>
#include <rapidjson/error/error.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"
#include "document/EntryStream.h"
#include "document/NodeIds.h"
#include "graph/Node.h"

class EntrySlot;
class JSONPath;
class JSONReader;
class NodeClass;
class Slot;
class StreamedCurves;
struct SplinePoint;

// Turns the text of a document into a live node graph, all inside its constructor: the first
// pass creates every node of "nodes" and reads its class payload as the text is read, entry by
// entry, keeping only the slot entries; the second applies those (ghost flags, connections by
// id, default values), so a connection may name a node whose entry comes later. The whole tree
// of the text never exists at once. A text that turns out not to parse loads nothing and logs
// only its own Error line. Documents come from outside: whatever is wrong with an entry is
// reported with one Error line naming the entry, and loading goes on with the rest.
//
// The loader keeps every node it created alive until it is destroyed; afterwards only what the
// document node reaches through its slots (or another owner holds) survives: the loader cuts the
// cycles among the others as it goes. The document is handed out (Document::HandOut) so that
// releasing it frees its own cycles too.
class JSONDeserializer {
public:
    // Texts nested deeper than this are refused before anything deeper is built: parsing and
    // releasing an entry's tree both recurse once per level.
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
    const NodePtr& FindNode(int32_t id) const;
    // Every node the first pass created, in entry order.
    const std::vector<NodePtr>& GetCreatedNodes() const { return created; }
    // For the spline reader, while it reads an entry: the component's points when the parse
    // took them whole (the entry then holds an empty array in their place); null otherwise.
    const std::vector<SplinePoint>* StreamedCurve(size_t component) const;

private:
    // An entry that made a node, kept for the second pass: its slot entries, copied out of the
    // text's tree, which does not outlive the first pass.
    struct KeptEntry {
        size_t index;
        int32_t id;
        const Node* made;  // the entry's node, which `created` holds; only asked for early
        rapidjson::Value slots;
    };

    // The entry's first "id", "node" and "name" when their values are scalars, read apart from
    // the entry's tree; null where not.
    using EntryScalars = decltype(EntryStream::Apart::scalars);

    // `slots` is the entry's "slots" member, built apart from `object`; null when it has none.
    void ReadEntry(const rapidjson::Value& object, rapidjson::Value* slots,
                   const EntryScalars& scalars, size_t index, std::deque<KeptEntry>& kept);
    static bool IsLoadable(const EntryStream& stream, const rapidjson::ParseResult& result);
    static void ReportUnloadable(const EntryStream& stream, const rapidjson::ParseResult& result);
    // Lets go of every node made from a text that is not loaded after all.
    void DropCreated();

    bool CreateNode(JSONReader& entry, const EntryScalars& scalars);
    NodePtr MakeNode(const JSONReader& entry, std::string_view className);
    // The registered class of that name; null when there is none.
    const NodeClass* FindClass(std::string_view className);
    // The second pass.
    void ConnectKept(std::deque<KeptEntry>& kept);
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
    // Asks for the node `id` names, when it is one, without reading it.
    void PrefetchNamed(const rapidjson::Value& id) const;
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
    std::unique_ptr<StreamedCurves> curves;
};

// Loads a document from its text; null when it has no "Document" entry or cannot be read.
std::shared_ptr<Document> LoadDocument(const std::string& text);
