/*
 * Builds one element of the root's "nodes" array at a time from the reader's events, so the whole
 * tree never stands in memory. A finished element goes to onEntry, with one chosen member built
 * apart, and its memory then serves the next. An array that curves claims bypasses the element
 * until an event is not taken; what was taken is then replayed into it. Depth, the number of open
 * containers, steers all this, and values outside "nodes" are parsed and dropped.
 */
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

// Members are constructed in the order the class declares them, so firstBlock must come before
// pool, and pool before the two builders. Only the stack of kept uses pool; its values go to the
// caller's keptPool and outlast the element.
EntryStream::EntryStream(int maxDepth, const char* keptMember,
                         rapidjson::MemoryPoolAllocator<>& keptPool, std::function<void()> onNodes,
                         std::function<void(const Value&, Value*)> onEntry, StreamedCurves* curves)
    : maxDepth(maxDepth),
      keptMember(keptMember),
      onNodes(std::move(onNodes)),
      onEntry(std::move(onEntry)),
      curves(curves),
      firstBlock(new char[kFirstBlockBytes]),
      pool(firstBlock.get(), kFirstBlockBytes, kBlockBytes),
      element(&pool, kStackBytes, &pool),
      kept(&keptPool, kStackBytes, &pool) {}

EntryStream::~EntryStream() = default;

// Nothing here resets depth or nodes, so a stream serves one text. The reader recurses into nested
// containers, so Enter's limit bounds the call stack too.
rapidjson::ParseResult EntryStream::Parse(const std::string& text) {
    rapidjson::Reader reader;
    rapidjson::StringStream stream(text.c_str());
    return reader.Parse<rapidjson::kParseDefaultFlags>(stream, *this);
}

// Has to run after each change of building or taking. No depth can pass INT_MAX, so outside
// elements and during a taking no event goes straight to the builder.
void EntryStream::SettleNesting() {
    nestedAbove = building && !taking ? kMemberDepth : INT_MAX;
}

// Runs before the value's own container is counted: in {"nodes":[{"a":1}]} the root begins at
// depth 0, the array at 1, the element at 2 and the number at 3.
void EntryStream::BeginValue(Kind kind) {
    if (building) {
        // Only the element's own members begin anything; the key just read may be the kept one.
        if (depth == kMemberDepth && !keeping) {
            keptPending ? BeginKept() : BeginMemberValue(kind);
        }
    } else if (depth == 0) {
        rootIsObject = kind == Kind::Object;
    } else if (depth == 1 && nodesKeyPending) {
        nodesKeyPending = false;
        nodes = kind == Kind::Array ? Nodes::Array : Nodes::NotArray;
        if (nodes == Nodes::Array) {
            inNodes = true;
            onNodes();
        }
    } else if (inNodes && depth == kNodesDepth) {
        BeginElement();
    }
}

void EntryStream::BeginKept() {
    keptPending = false;
    keeping = true;
    SettleTarget();
}

void EntryStream::BeginElement() {
    building = true;
    SettleNesting();
    keptSeen = false;
    keptValue.SetNull();
    classSeen = false;
    classPending = false;
    curveClaimed = false;
    if (curves != nullptr) {
        curves->BeginElement();
    }
}

// A claim holds only for the value right after its key, and only if that is an array; other kinds
// are built into the element as usual.
void EntryStream::BeginMemberValue(Kind kind) {
    classPending = false;
    taking = curveClaimed && kind == Kind::Array;
    SettleNesting();
    if (taking) {
        curves->Open();
    }
    curveClaimed = false;
}

bool EntryStream::Took(StreamedCurves::Step step) {
    if (step == StreamedCurves::Step::Taken) {
        return true;
    }
    StopTaking();
    return false;
}

// The element already holds the array's start from Open, so the replay continues that array. The
// caller then builds the event that ended the taking.
void EntryStream::StopTaking() {
    curves->Replay(element);
    taking = false;
    SettleNesting();
}

bool EntryStream::EndValue() {
    if (keeping && depth == kMemberDepth) {
        kept.Populate(TakeTheBuiltValue);
        keptValue.Swap(kept);
        keeping = false;
        SettleTarget();
    }
    if (building && depth == kNodesDepth) {
        // The element is the one value on the document's stack: taken as its root.
        element.Populate(TakeTheBuiltValue);
        onEntry(element, keptSeen ? &keptValue : nullptr);
        element.SetNull();
        // The element's values lie in pool, so onEntry must not hold on to them. The builders'
        // stacks lie there too, but Populate has released them by now.
        pool.Clear();
        building = false;
        SettleNesting();
    }
    return true;
}

template <class Build>
bool EntryStream::Scalar(Build build) {
    if (Nested()) {
        build(Target());
        return true;
    }
    BeginValue(Kind::Scalar);
    // BeginValue may have just started an element, since a bare scalar in "nodes" counts as one.
    if (building) {
        build(Target());
    }
    return EndValue();
}

template <class N, class Build>
bool EntryStream::Number(N value, Build build) {
    // Taken as the number's value reads (GetDouble).
    if (taking && Took(curves->Number(static_cast<double>(value)))) {
        return true;
    }
    return Scalar(build);
}

bool EntryStream::Null() {
    if (taking) {
        StopTaking();
    }
    return Scalar([](Builder& to) { to.Null(); });
}

bool EntryStream::Bool(bool value) {
    if (taking && Took(curves->Bool(value))) {
        return true;
    }
    return Scalar([value](Builder& to) { to.Bool(value); });
}

bool EntryStream::Int(int value) {
    return Number(value, [value](Builder& to) { to.Int(value); });
}

bool EntryStream::Uint(unsigned value) {
    return Number(value, [value](Builder& to) { to.Uint(value); });
}

bool EntryStream::Int64(int64_t value) {
    return Number(value, [value](Builder& to) { to.Int64(value); });
}

bool EntryStream::Uint64(uint64_t value) {
    return Number(value, [value](Builder& to) { to.Uint64(value); });
}

bool EntryStream::Double(double value) {
    return Number(value, [value](Builder& to) { to.Double(value); });
}

bool EntryStream::RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
    if (taking) {
        StopTaking();
    }
    return Scalar([&](Builder& to) { to.RawNumber(text, length, copy); });
}

bool EntryStream::String(const char* text, rapidjson::SizeType length, bool copy) {
    if (taking) {
        StopTaking();
    }
    // Has to come before Scalar, whose BeginValue clears classPending. A "node" value that is not
    // a string sets no class.
    if (classPending && curves != nullptr) {
        curves->SetElementClass(std::string_view(text, length));
    }
    return Scalar([&](Builder& to) { to.String(text, length, copy); });
}

bool EntryStream::Key(const char* text, rapidjson::SizeType length, bool copy) {
    if (Nested()) {
        Target().Key(text, length, copy);
        return true;
    }
    return SettleKey(text, length, copy);
}

bool EntryStream::SettleKey(const char* text, rapidjson::SizeType length, bool copy) {
    if (taking && Took(curves->Key(std::string_view(text, length)))) {
        return true;
    }
    if (building && !keeping && depth == kMemberDepth) {
        return MemberKey(text, length, copy);
    }
    if (building) {
        Target().Key(text, length, copy);
    } else if (depth == 1 && rootIsObject && nodes == Nodes::Missing && length == 5 &&
               std::memcmp(text, "nodes", 5) == 0) {
        // Only the first "nodes" key of the root counts: once its value begins, nodes is no longer
        // Missing, even if that value is not an array.
        nodesKeyPending = true;
    }
    return true;
}

inline bool EntryStream::MemberKey(const char* text, rapidjson::SizeType length, bool copy) {
    // Only the first member of this name is set apart; a repeated one is built into the element.
    if (!keptSeen && keptMember.size() == length &&
        std::memcmp(text, keptMember.data(), length) == 0) {
        keptSeen = true;  // the member's value is built apart, and the element goes without it
        keptPending = true;
        return true;
    }
    if (curves != nullptr) {
        OfferMember(std::string_view(text, length));
    }
    element.Key(text, length, copy);
    return true;
}

void EntryStream::OfferMember(std::string_view name) {
    if (!classSeen && name == "node") {
        classSeen = true;
        classPending = true;
        curveClaimed = false;
        return;
    }
    curveClaimed = curves->Claims(name);
}

bool EntryStream::Enter() {
    // With a maxDepth of 4, opening a fifth container returns false, which makes the reader stop
    // with a termination error; tooDeep records the cause.
    tooDeep = ++depth > maxDepth;
    return !tooDeep;
}

bool EntryStream::StartObject() {
    if (taking && Took(curves->StartObject())) {
        return Enter();
    }
    return Open(Kind::Object);
}

bool EntryStream::EndObject(rapidjson::SizeType members) {
    --depth;
    if (Nested()) {
        Target().EndObject(members);
        return true;
    }
    return SettleEndObject(members);
}

bool EntryStream::SettleEndObject(rapidjson::SizeType members) {
    if (taking && Took(curves->EndObject())) {
        return true;
    }
    if (building) {
        const bool elementItself = !keeping && depth == kNodesDepth;
        // The reader counts the kept member too, but it never reached the element's stack: of 3
        // members read, only 2 are there to pop.
        Target().EndObject(elementItself && keptSeen ? members - 1 : members);
    }
    return EndValue();
}

bool EntryStream::StartArray() {
    if (taking) {
        StopTaking();
    }
    return Open(Kind::Array);
}

bool EntryStream::Open(Kind kind) {
    if (!Nested()) {
        BeginValue(kind);
    }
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
    if (Nested()) {
        Target().EndArray(elements);
        return true;
    }
    if (taking) {
        // Only the taken array itself can end while taking: anything nested stops it.
        curves->Close();
        taking = false;
        SettleNesting();
        // The contents went to curves and none to the builder's stack, so the member stays in the
        // element as an empty array.
        element.EndArray(0);
        return EndValue();
    }
    if (building) {
        Target().EndArray(elements);
    } else if (inNodes && depth == kNodesDepth - 1) {
        inNodes = false;  // the "nodes" array is done
    }
    return EndValue();
}
