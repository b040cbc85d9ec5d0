#include "document/EntryStream.h"

#include <cstring>
#include <utility>

namespace {

constexpr size_t kFirstBlockBytes = 256 << 10;  // most elements fit: no allocation for them
constexpr size_t kBlockBytes = 1 << 20;
constexpr size_t kStackBytes = 1 << 10;  // a builder's stack at first: enough for most elements
constexpr int kNodesDepth = 2;           // the depth inside the "nodes" array
constexpr int kMemberDepth = 3;          // the depth inside an element, among its members

// A generator for Document::Populate that adds nothing: what the handler calls built is taken.
bool TakeTheBuiltValue(EntryStream::Builder&) {
    return true;
}

}  // namespace

EntryStream::EntryStream(int maxDepth, const char* keptMember,
                         rapidjson::MemoryPoolAllocator<>& keptPool, std::function<void()> onNodes,
                         std::function<void(const Value&, Value*)> onEntry)
    : maxDepth(maxDepth),
      keptMember(keptMember),
      onNodes(std::move(onNodes)),
      onEntry(std::move(onEntry)),
      firstBlock(new char[kFirstBlockBytes]),
      pool(firstBlock.get(), kFirstBlockBytes, kBlockBytes),
      element(&pool, kStackBytes, &pool),
      kept(&keptPool, kStackBytes, &pool) {}

EntryStream::~EntryStream() = default;

rapidjson::ParseResult EntryStream::Parse(const std::string& text) {
    rapidjson::Reader reader;
    rapidjson::StringStream stream(text.c_str());
    return reader.Parse<rapidjson::kParseDefaultFlags>(stream, *this);
}

void EntryStream::BeginValue(Kind kind) {
    if (depth == 0) {
        rootIsObject = kind == Kind::Object;
    } else if (depth == 1 && nodesKeyPending) {
        nodesKeyPending = false;
        nodes = kind == Kind::Array ? Nodes::Array : Nodes::NotArray;
        if (nodes == Nodes::Array) {
            inNodes = true;
            onNodes();
        }
    } else if (inNodes && depth == kNodesDepth && !building) {
        building = true;
        keptSeen = false;
        keptValue.SetNull();
    } else if (keptPending) {
        keptPending = false;
        keeping = true;
    }
}

bool EntryStream::EndValue() {
    if (keeping && depth == kMemberDepth) {
        kept.Populate(TakeTheBuiltValue);
        keptValue.Swap(kept);
        keeping = false;
    }
    if (building && depth == kNodesDepth) {
        // The element is the one value on the document's stack: taken as its root.
        element.Populate(TakeTheBuiltValue);
        onEntry(element, keptSeen ? &keptValue : nullptr);
        element.SetNull();
        pool.Clear();
        building = false;
    }
    return true;
}

template <class Build>
bool EntryStream::Scalar(Build build) {
    BeginValue(Kind::Scalar);
    if (building) {
        build(Target());
    }
    return EndValue();
}

bool EntryStream::Null() {
    return Scalar([](Builder& to) { to.Null(); });
}

bool EntryStream::Bool(bool value) {
    return Scalar([value](Builder& to) { to.Bool(value); });
}

bool EntryStream::Int(int value) {
    return Scalar([value](Builder& to) { to.Int(value); });
}

bool EntryStream::Uint(unsigned value) {
    return Scalar([value](Builder& to) { to.Uint(value); });
}

bool EntryStream::Int64(int64_t value) {
    return Scalar([value](Builder& to) { to.Int64(value); });
}

bool EntryStream::Uint64(uint64_t value) {
    return Scalar([value](Builder& to) { to.Uint64(value); });
}

bool EntryStream::Double(double value) {
    return Scalar([value](Builder& to) { to.Double(value); });
}

bool EntryStream::RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
    return Scalar([&](Builder& to) { to.RawNumber(text, length, copy); });
}

bool EntryStream::String(const char* text, rapidjson::SizeType length, bool copy) {
    return Scalar([&](Builder& to) { to.String(text, length, copy); });
}

bool EntryStream::Key(const char* text, rapidjson::SizeType length, bool copy) {
    if (building && !keeping && depth == kMemberDepth && !keptSeen && keptMember.size() == length &&
        std::memcmp(text, keptMember.data(), length) == 0) {
        keptSeen = true;  // the member's value is built apart, and the element goes without it
        keptPending = true;
    } else if (building) {
        Target().Key(text, length, copy);
    } else if (depth == 1 && rootIsObject && nodes == Nodes::Missing && length == 5 &&
               std::memcmp(text, "nodes", 5) == 0) {
        nodesKeyPending = true;
    }
    return true;
}

bool EntryStream::Enter() {
    tooDeep = ++depth > maxDepth;
    return !tooDeep;
}

bool EntryStream::StartObject() {
    return Open(Kind::Object);
}

bool EntryStream::EndObject(rapidjson::SizeType members) {
    --depth;
    if (building) {
        const bool elementItself = !keeping && depth == kNodesDepth;
        Target().EndObject(elementItself && keptSeen ? members - 1 : members);
    }
    return EndValue();
}

bool EntryStream::StartArray() {
    return Open(Kind::Array);
}

bool EntryStream::Open(Kind kind) {
    BeginValue(kind);
    if (!Enter()) {
        return false;
    }
    if (building) {
        kind == Kind::Object ? Target().StartObject() : Target().StartArray();
    }
    return true;
}

bool EntryStream::EndArray(rapidjson::SizeType elements) {
    --depth;
    if (building) {
        Target().EndArray(elements);
    } else if (inNodes && depth == kNodesDepth - 1) {
        inNodes = false;  // the "nodes" array is done
    }
    return EndValue();
}
