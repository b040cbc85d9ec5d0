#include "document/JSONDeserializer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "core/Limits.h"
#include "core/LogDeferral.h"
#include "core/Logger.h"
#include "document/EntryStream.h"
#include "document/Ghost.h"
#include "document/JSONReader.h"
#include "document/PayloadReader.h"
#include "document/StreamedCurves.h"
#include "graph/Evaluate.h"
#include "graph/MessageQueue.h"
#include "graph/NodeHeap.h"
#include "graph/NodeRegistry.h"
#include "graph/SlotName.h"
#include "graph/ValueSlot.h"

namespace {

using rapidjson::Value;

constexpr size_t kKeptBlockBytes = 1 << 20;

void ReportParseError(rapidjson::ParseErrorCode code, size_t offset) {
    Log(LogLevel::Error, LOG_PREFIX, "Cannot parse the document: %s (at byte %zu).",
        rapidjson::GetParseError_En(code), offset);
}

// The members of an entry that every node has, and of a slot entry, found in one pass. The
// scalar ones come first, in the order EntryStream takes them apart.
constexpr std::array<std::string_view, 4> kEntryMembers{"id", "node", "name", "position"};
constexpr EntryStream::ScalarMembers kEntryScalars{kEntryMembers[0], kEntryMembers[1],
                                                   kEntryMembers[2]};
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

// The first "position" of an entry whose other members of kEntryMembers were taken apart: the
// tree holds little else than the payload, and a search with more names would cost more.
const Value* FindPosition(const Value& object) {
    const std::string_view position = kEntryMembers[3];
    for (const auto& member : object.GetObject()) {
        if (SameName(StringViewOf(member.name), position)) {
            return &member.value;
        }
    }
    return nullptr;
}

// The entry's members of kEntryMembers: those taken apart, and the others as its tree holds
// them. A member taken apart was the first of its name; one of the name in the tree came after.
std::array<const Value*, 4> FindEntryMembers(const Value& object,
                                             const decltype(EntryStream::Apart::scalars)& scalars) {
    if (scalars[0] != nullptr && scalars[1] != nullptr && scalars[2] != nullptr) {
        return {scalars[0], scalars[1], scalars[2], FindPosition(object)};
    }
    std::array<const Value*, 4> found = JSONReader::FindAll(object, kEntryMembers);
    for (size_t member = 0; member < scalars.size(); ++member) {
        if (scalars[member] != nullptr) {
            found[member] = scalars[member];
        }
    }
    return found;
}

// FindAll for a position, sparing the search when it holds just "x" then "y", as editors write it.
std::array<const Value*, 2> FindPositionMembers(const Value& position) {
    if (position.MemberCount() == 2) {
        const auto x = position.MemberBegin();
        const auto y = x + 1;
        if (SameName(StringViewOf(x->name), "x") && SameName(StringViewOf(y->name), "y")) {
            return {&x->value, &y->value};
        }
    }
    return JSONReader::FindAll(position, kPositionMembers);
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

JSONDeserializer::JSONDeserializer(const std::string& text)
    : curves(std::make_unique<StreamedCurves>()) {
    // The lines about entries stand only once the whole text is known to parse: until then they
    // wait, and a text that does not parse leaves nothing but its own Error line.
    LogDeferral deferral;
    rapidjson::MemoryPoolAllocator<> keptPool(kKeptBlockBytes);
    std::deque<KeptEntry> kept;  // grows without moving the entries it has
    size_t index = 0;
    EntryStream stream(
        kMaxDepth, "slots", kEntryScalars, keptPool,
        [] {
            Log(LogLevel::Info, u"[JSONDeserializer::JSONDeserializer():15]: ", "Loading nodes...");
        },
        [&](const Value& entry, const EntryStream::Apart& apart) {
            ReadEntry(entry, apart.kept, apart.scalars, index++, kept);
        },
        curves.get());
    const rapidjson::ParseResult result = stream.Parse(text);
    if (!IsLoadable(stream, result)) {
        DropCreated();
        deferral.Discard();
        ReportUnloadable(stream, result);
        return;
    }
    deferral.Release();
    Log(LogLevel::Info, u"[JSONDeserializer::JSONDeserializer():20]: ", "Loading connections...");
    ConnectKept(kept);
    Log(LogLevel::Info, u"[JSONDeserializer::JSONDeserializer():25]: ", "Loading done.");
    if (document) {
        document = Document::HandOut(std::move(document), this->created);
    }
}

JSONDeserializer::~JSONDeserializer() {
    BreakCycles(created, document.get());  // what the document holds is its own to release
}

const std::vector<SplinePoint>* JSONDeserializer::StreamedCurve(size_t component) const {
    return curves->Taken(component);
}

const NodePtr& JSONDeserializer::FindNode(int32_t id) const {
    static const NodePtr kNoNode;
    const size_t place = nodesById.Find(id);
    return place == NodeIds::kNone ? kNoNode : created[place];
}

void JSONDeserializer::ConnectKept(std::deque<KeptEntry>& kept) {
    // The nodes were made long ago: the node of an entry a few places ahead is asked for, and
    // its slots, which finding a slot by name reads, once the node itself has had time.
    auto nodeAhead = kept.begin() + static_cast<ptrdiff_t>(std::min<size_t>(8, kept.size()));
    auto slotsAhead = kept.begin() + static_cast<ptrdiff_t>(std::min<size_t>(4, kept.size()));
    for (KeptEntry& entry : kept) {
        if (nodeAhead != kept.end()) {
            (nodeAhead++)->made->Prefetch();
        }
        if (slotsAhead != kept.end()) {
            (slotsAhead++)->made->PrefetchOwnSlots();
        }
        JSONReader reader(entry.slots, entry.index);
        reader.SetId(entry.id);
        ConnectSlots(reader, entry.slots);
    }
}

void JSONDeserializer::ReadEntry(const Value& object, Value* slots, const EntryScalars& scalars,
                                 size_t index, std::deque<KeptEntry>& kept) {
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
    if (CreateNode(entry, scalars) && slots != nullptr) {
        kept.push_back(KeptEntry{index, entry.GetId(), created.back().get(), std::move(*slots)});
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

bool JSONDeserializer::CreateNode(JSONReader& entry, const EntryScalars& scalars) {
    const Value& object = entry.GetEntry();
    if (!object.IsObject()) {
        entry.ReportError(LOG_PREFIX, "the entry is not an object; skipped.");
        return false;
    }
    const auto [idMember, classMember, name, position] = FindEntryMembers(object, scalars);
    int32_t id = 0;
    if (!entry.ReadFound(idMember, "", "id", id)) {
        return false;
    }
    entry.SetId(id);
    std::string_view className;
    if (!entry.ReadFound(classMember, "", "node", className)) {
        return false;
    }
    NodePtr node = MakeNode(entry, className);
    if (!node) {
        return false;
    }
    nodesById.Set(id, created.size());
    Node& made = *node;
    created.push_back(std::move(node));  // a copy would cost two atomic updates of its count
    ReadEditorData(entry, name, position, made);
    if (const PayloadReader* reader = GetPayloadReaders().Find(made)) {
        reader->Read(*this, entry, made);
    }
    return true;
}

NodePtr JSONDeserializer::MakeNode(const JSONReader& entry, std::string_view className) {
    if (className == "ghost") {
        return NewNode<Ghost>();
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
    if (lastMet < classesMet.size() && SameName(classesMet[lastMet].name, className)) {
        return classesMet[lastMet].nodeClass;
    }
    for (lastMet = 0; lastMet < classesMet.size(); ++lastMet) {
        if (SameName(classesMet[lastMet].name, className)) {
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
        const auto found = FindPositionMembers(*position);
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
    const NodePtr& node = FindNode(entry.GetId());  // the table is not changed after the first pass
    if (!node || !entry.IsObject(*slots, "slots")) {
        return;
    }
    // The loader holds the node: its posts need not take a reference of their own.
    const MessageQueue::Lend lend(node);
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
        Log(LogLevel::Error, u"[JSONDeserializer::ConnectSlots():140]: ", "No such slot: %s",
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
            Log(LogLevel::Error, u"[JSONDeserializer::ConnectSlots():154]: ",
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
    // A list names nodes made long ago: the duplicate check reads each one's dependants, so the
    // node a few ids ahead is asked for early.
    constexpr rapidjson::SizeType kAhead = 6;
    for (rapidjson::SizeType i = 0; i < ids.Size(); ++i) {
        if (i + kAhead < ids.Size()) {
            PrefetchNamed(ids[i + kAhead]);
        }
        ConnectId(entry, slot, ids[i], JSONPath(path, i));
    }
}

void JSONDeserializer::PrefetchNamed(const Value& id) const {
    if (id.IsInt()) {
        if (const NodePtr& node = FindNode(id.GetInt())) {
            node->Prefetch();
        }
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
