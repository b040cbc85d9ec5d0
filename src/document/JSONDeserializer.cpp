#include "document/JSONDeserializer.h"

#include <array>
#include <utility>

#include <rapidjson/error/en.h>

#include "core/Limits.h"
#include "core/LogDeferral.h"
#include "core/Logger.h"
#include "document/EntryStream.h"
#include "document/Ghost.h"
#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "graph/Evaluate.h"
#include "graph/MessageQueue.h"
#include "graph/NodeRegistry.h"
#include "graph/ValueSlot.h"

namespace {

using rapidjson::Value;

constexpr size_t kKeptBlockBytes = 1 << 20;

void ReportParseError(rapidjson::ParseErrorCode code, size_t offset) {
    Log(LogLevel::Error, LOG_PREFIX, "Cannot parse the document: %s (at byte %zu).",
        rapidjson::GetParseError_En(code), offset);
}

// The members of an entry that every node has, and of a slot entry, each found in one pass.
constexpr std::array<std::string_view, 5> kEntryMembers{"id", "node", "name", "position", "slots"};
constexpr std::array<std::string_view, 3> kSlotEntryMembers{"ghost", "connect", "default"};
constexpr std::array<std::string_view, 2> kPositionMembers{"x", "y"};

// Sets the slot's default when it is a value slot of type N; false when it is not one.
template <ValueType N>
bool SetDefaultOf(const JSONReader& entry, Slot& slot, const Value* found, const JSONPath& path) {
    if (slot.GetValueType() != N) {
        return false;
    }
    auto* valueSlot = static_cast<ValueSlot<N>*>(&slot);
    ValueOf<N> value{};
    const Value* member = entry.Require(found, path, "default");
    if (member != nullptr && entry.ToValue<N>(*member, JSONPath(path, "default"), value)) {
        valueSlot->SetDefault(value);
    }
    return true;
}

}  // namespace

// The slot a slot entry names. Messages handled while the entry is applied may rebuild the slot
// set of the node (a ghost lists the slots of copies that a rebuild may replace): the slot is
// found again by name whenever a slot list has changed since, and each step keeps its owner
// alive while it runs. The entry's own node is the loader's to keep until the load ends.
class EntrySlot {
public:
    EntrySlot(Node& node, std::string_view name) : node(node), name(name) {}

    // Null when the node has no such slot (any more).
    Slot* Find() {
        const uint64_t changes = Node::SlotChanges();
        if (!searched || changes != searchedAt) {
            slot = node.FindSlot(name);
            searched = true;
            searchedAt = changes;
        }
        return slot;
    }

    // Runs `step` on the slot; false when it has gone.
    template <class Step>
    bool With(Step step) {
        Slot* current = Find();
        if (current == nullptr) {
            return false;
        }
        Node* owner = current->GetOwner();
        if (owner == &node) {
            step(*current);
            return true;
        }
        const NodePtr held = owner->weak_from_this().lock();
        step(*current);
        return true;
    }

private:
    Node& node;
    std::string_view name;
    Slot* slot = nullptr;
    uint64_t searchedAt = 0;
    bool searched = false;
};

JSONDeserializer::JSONDeserializer(const std::string& text) {
    // The lines about entries stand only once the whole text is known to parse: until then they
    // wait, and a text that does not parse leaves nothing but its own Error line.
    LogDeferral deferral;
    rapidjson::MemoryPoolAllocator<> keptPool(kKeptBlockBytes);
    std::vector<KeptEntry> kept;
    size_t index = 0;
    EntryStream stream(
        kMaxDepth,
        [] {
            Log(LogLevel::Info, FixedPrefix::kJSONDeserializerJSONDeserializer15,
                "Loading nodes...");
        },
        [&](const Value& entry) { ReadEntry(entry, index++, kept, keptPool); });
    const rapidjson::ParseResult result = stream.Parse(text);
    if (!IsLoadable(stream, result)) {
        DropCreated();
        deferral.Discard();
        ReportUnloadable(stream, result);
        return;
    }
    deferral.Release();
    Log(LogLevel::Info, FixedPrefix::kJSONDeserializerJSONDeserializer20, "Loading connections...");
    ConnectKept(kept);
    Log(LogLevel::Info, FixedPrefix::kJSONDeserializerJSONDeserializer25, "Loading done.");
    if (document) {
        document = Document::HandOut(std::move(document), this->created, std::move(textures));
    }
}

JSONDeserializer::~JSONDeserializer() {
    BreakCycles(created, document.get());  // what the document holds is its own to release
}

const NodePtr& JSONDeserializer::FindNode(int32_t id) const {
    static const NodePtr kNoNode;
    const size_t place = nodesById.Find(id);
    return place == NodeIds::kNone ? kNoNode : created[place];
}

void JSONDeserializer::ReadEntry(const Value& object, size_t index, std::vector<KeptEntry>& kept,
                                 rapidjson::MemoryPoolAllocator<>& keptPool) {
    if (created.size() >= static_cast<size_t>(Limits::kNodes)) {
        if (created.size() == static_cast<size_t>(Limits::kNodes) && !nodeLimitReported) {
            nodeLimitReported = true;
            Log(LogLevel::Error, LOG_PREFIX,
                "The document has more than the %d node entries accepted; entry %zu and those "
                "after it are not loaded.",
                Limits::kNodes, index);
        }
        return;
    }
    nodesById.Reserve(index + 1);
    JSONReader entry(object, index);
    // The slot entries wait for the second pass, when every node exists; the rest goes.
    if (const Value* slots = CreateNode(entry)) {
        kept.push_back(KeptEntry{index, entry.GetId(), Value(*slots, keptPool)});
    }
}

void JSONDeserializer::ConnectKept(const std::vector<KeptEntry>& kept) {
    for (const KeptEntry& entry : kept) {
        JSONReader reader(entry.slots, entry.index);
        reader.SetId(entry.id);
        ConnectSlots(reader, entry.slots);
    }
}

bool JSONDeserializer::IsLoadable(const EntryStream& stream, const rapidjson::ParseResult& result) {
    return !stream.TooDeep() && !result.IsError() && stream.RootIsObject() &&
           stream.GetNodes() == EntryStream::Nodes::Array;
}

void JSONDeserializer::ReportUnloadable(const EntryStream& stream,
                                        const rapidjson::ParseResult& result) {
    if (stream.TooDeep()) {
        Log(LogLevel::Error, LOG_PREFIX,
            "The document nests deeper than %d levels (at byte %zu); it is not loaded.", kMaxDepth,
            result.Offset());
    } else if (result.IsError()) {
        ReportParseError(result.Code(), result.Offset());
    } else if (!stream.RootIsObject()) {
        Log(LogLevel::Error, LOG_PREFIX, "The document's root is not an object; it is not loaded.");
    } else if (stream.GetNodes() == EntryStream::Nodes::Missing) {
        Log(LogLevel::Error, LOG_PREFIX, "The document has no \"nodes\"; it is not loaded.");
    } else {
        Log(LogLevel::Error, LOG_PREFIX,
            "The document's \"nodes\" is not an array; it is not loaded.");
    }
}

void JSONDeserializer::DropCreated() {
    document = nullptr;
    nodesById = NodeIds();
    BreakCycles(created, nullptr);
    created.clear();
}

const Value* JSONDeserializer::CreateNode(JSONReader& entry) {
    const Value& object = entry.GetEntry();
    if (!object.IsObject()) {
        entry.ReportError(LOG_PREFIX, "the entry is not an object; skipped.");
        return nullptr;
    }
    const auto [idMember, classMember, name, position, slots] =
        JSONReader::FindAll(object, kEntryMembers);
    int32_t id = 0;
    if (!entry.ReadFound(idMember, "", "id", id)) {
        return nullptr;
    }
    entry.SetId(id);
    std::string_view className;
    if (!entry.ReadFound(classMember, "", "node", className)) {
        return nullptr;
    }
    NodePtr node = MakeNode(entry, className);
    if (!node) {
        return nullptr;
    }
    nodesById.Set(id, created.size());
    Node& made = *node;
    created.push_back(std::move(node));  // a copy would cost two atomic updates of its count
    ReadEditorData(entry, name, position, made);
    if (const PayloadReader* reader = GetPayloadReaders().Find(made)) {
        reader->Read(*this, entry, made);
    }
    return slots;
}

NodePtr JSONDeserializer::MakeNode(const JSONReader& entry, std::string_view className) {
    if (className == "ghost") {
        return std::make_shared<Ghost>();
    }
    const NodeClass* nodeClass = FindClass(className);
    if (nodeClass == nullptr) {
        entry.ReportError(LOG_PREFIX, "unknown node class \"%s\"; skipped.",
                          std::string(className).c_str());
        return nullptr;
    }
    return nodeClass->Create();
}

const NodeClass* JSONDeserializer::FindClass(std::string_view className) {
    // A document uses a few classes over and over: entries of one class often come together,
    // and otherwise the class is one met before.
    if (lastMet < classesMet.size() && classesMet[lastMet].name == className) {
        return classesMet[lastMet].nodeClass;
    }
    for (lastMet = 0; lastMet < classesMet.size(); ++lastMet) {
        if (classesMet[lastMet].name == className) {
            return classesMet[lastMet].nodeClass;
        }
    }
    const NodeClass* found = GetRegistry().FindByName(className);
    if (classesMet.size() < kClassesKept) {
        classesMet.push_back(MetClass{std::string(className), found});
    }
    return found;
}

void JSONDeserializer::ReadEditorData(const JSONReader& entry, const Value* name,
                                      const Value* position, Node& node) {
    if (name != nullptr) {
        std::string_view text;
        if (entry.ToString(*name, "name", text)) {
            node.SetName(text);
        }
    }
    if (position != nullptr && entry.IsObject(*position, "position")) {
        const auto found = JSONReader::FindAll(*position, kPositionMembers);
        float x = 0.0f;
        float y = 0.0f;
        if (entry.ReadFound(found[0], "position", "x", x) &&
            entry.ReadFound(found[1], "position", "y", y)) {
            node.SetPosition(x, y);
        }
    }
}

void JSONDeserializer::ConnectSlots(JSONReader& entry, const Value& slotEntries) {
    const Value* slots = &slotEntries;
    // A reference of its own: messages handled while the entry is applied run any code.
    const NodePtr node = FindNode(entry.GetId());
    if (!node || !entry.IsObject(*slots, "slots")) {
        return;
    }
    // A ghost gains its exposed slots when "Original" is connected, so that comes first.
    const Value* originalDone = nullptr;
    if (node->IsGhost()) {
        originalDone = ConnectOriginal(entry, *node, *slots);
    }
    for (const auto& member : slots->GetObject()) {
        ApplySlotEntry(entry, *node, StringViewOf(member.name), member.value,
                       &member.value == originalDone);
    }
}

const Value* JSONDeserializer::ConnectOriginal(const JSONReader& entry, Node& node,
                                               const Value& slots) {
    const Value* settings = JSONReader::Find(slots, "Original");
    const Value* id = settings != nullptr ? JSONReader::Find(*settings, "connect") : nullptr;
    if (id == nullptr || id->IsArray()) {
        return nullptr;  // nothing to do first; a mismatch is reported in its turn
    }
    EntrySlot original(node, "Original");
    ConnectId(entry, original, *id, "slots/Original/connect");
    return settings;
}

void JSONDeserializer::ApplySlotEntry(const JSONReader& entry, Node& node,
                                      std::string_view slotName, const Value& settings,
                                      bool connectionDone) {
    EntrySlot slot(node, slotName);
    if (slot.Find() == nullptr) {
        Log(LogLevel::Error, FixedPrefix::kJSONDeserializerConnectSlots140, "No such slot: %s",
            std::string(slotName).c_str());
        return;
    }
    const JSONPath slots("slots");
    const JSONPath path(slots, slotName);
    if (!entry.IsObject(settings, path)) {
        return;
    }
    const auto found = JSONReader::FindAll(settings, kSlotEntryMembers);
    const Value* ghost = found[0];
    const Value* ids = found[1];
    const Value* value = found[2];
    if (ghost != nullptr) {
        bool flag = false;
        if (entry.ToBool(*ghost, JSONPath(path, "ghost"), flag) &&
            !slot.With([flag](Slot& held) { held.SetGhost(flag); })) {
            return;
        }
    }
    if (ids != nullptr) {
        bool mismatch = false;
        if (!slot.With([&](Slot& held) { mismatch = ids->IsArray() != held.IsMulti(); })) {
            return;
        }
        if (mismatch) {
            Log(LogLevel::Error, FixedPrefix::kJSONDeserializerConnectSlots154,
                "Multi/single slot mismatch: %s", std::string(slotName).c_str());
            return;
        }
        if (!connectionDone) {
            ConnectIds(entry, slot, *ids, JSONPath(path, "connect"));
        }
    }
    slot.With([&](Slot& held) { SetDefault(entry, held, value, path); });
}

void JSONDeserializer::ConnectIds(const JSONReader& entry, EntrySlot& slot, const Value& ids,
                                  const JSONPath& path) {
    if (!ids.IsArray()) {
        ConnectId(entry, slot, ids, path);
        return;
    }
    slot.With([&ids](Slot& held) { held.Reserve(ids.Size()); });
    for (rapidjson::SizeType i = 0; i < ids.Size(); ++i) {
        ConnectId(entry, slot, ids[i], JSONPath(path, i));
    }
}

void JSONDeserializer::ConnectId(const JSONReader& entry, EntrySlot& slot, const Value& id,
                                 const JSONPath& path) {
    int32_t target = 0;
    if (!entry.ToInt(id, path, target)) {
        return;
    }
    const NodePtr& connected = FindNode(target);
    if (!connected) {
        entry.ReportError(LOG_PREFIX, "\"%s\" names id %d, which no entry defines; not connected.",
                          path.Text().c_str(), target);
        return;
    }
    // A refused connection is the slot's decision, not an error of the document.
    slot.With([&](Slot& held) { held.Connect(connected); });
}

void JSONDeserializer::SetDefault(const JSONReader& entry, Slot& slot, const Value* value,
                                  const JSONPath& path) {
    // Only values a document can write have a default step: not Uint, Matrix or Texture.
    SetDefaultOf<ValueType::Float>(entry, slot, value, path) ||
        SetDefaultOf<ValueType::Vec2>(entry, slot, value, path) ||
        SetDefaultOf<ValueType::Vec3>(entry, slot, value, path) ||
        SetDefaultOf<ValueType::Vec4>(entry, slot, value, path) ||
        SetDefaultOf<ValueType::String>(entry, slot, value, path);
}

std::shared_ptr<Document> LoadDocument(const std::string& text) {
    JSONDeserializer loader(text);
    return loader.GetDocument();
}
