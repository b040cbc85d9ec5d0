#include "document/EntryStream.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

#include "graph/SlotName.h"

namespace {

constexpr size_t kFirstBlockBytes = 256 << 10;  // most elements fit: no allocation for them
constexpr size_t kBlockBytes = 1 << 20;
constexpr size_t kStackBytes = 1 << 10;  // a builder's stack at first: enough for most elements
constexpr int kNodesDepth = 2;           // the depth inside the "nodes" array
constexpr int kMemberDepth = 3;          // the depth inside an element, among its members
constexpr bool kCopy = true;             // the reader's strings do not outlive the event

// Room for the strings of a text as they are decoded, one at a time from its start: no string
// decodes longer than it is written, so room for the text is room for any. Mapped rather than
// allocated, so that only the pages the longest string touches are ever backed.
class StringScratch {
public:
    explicit StringScratch(size_t bytes) : bytes(bytes) {
        start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (start == MAP_FAILED) {
            throw std::bad_alloc();
        }
    }
    ~StringScratch() { munmap(start, bytes); }
    StringScratch(const StringScratch&) = delete;
    StringScratch& operator=(const StringScratch&) = delete;

    char* Get() const { return static_cast<char*>(start); }

private:
    size_t bytes;
    void* start;
};

// The text as RapidJSON's in-situ parse reads it, with the strings it decodes written to a
// scratch area rather than over the text, which stays as it was. In situ, a string's characters
// go straight to their place; otherwise the reader pushes each onto a stack that checks its room
// every time.
class InSituInput {
public:
    using Ch = char;

    // `text` ends with a zero byte; `scratch` has room for as many bytes as `text`.
    InSituInput(const char* text, char* scratch) : next(text), text(text), scratch(scratch) {}

    Ch Peek() const { return *next; }
    Ch Take() { return *next++; }
    size_t Tell() const { return static_cast<size_t>(next - text); }

    // A decoded string, which the next one overwrites.
    Ch* PutBegin() { return out = scratch; }
    void Put(Ch c) { *out++ = c; }
    size_t PutEnd(Ch* begin) const { return static_cast<size_t>(out - begin); }

private:
    const char* next;
    const char* text;
    char* scratch;
    char* out = nullptr;
};

// A generator for Document::Populate that adds nothing: what the handler calls built is taken.
bool TakeTheBuiltValue(EntryStream::Builder&) {
    return true;
}

// A bit for the length of each name; a name too long for ShortNameKey gets none, and stands for
// no member.
uint64_t LengthsOf(const EntryStream::ScalarMembers& names) {
    uint64_t lengths = 0;
    for (std::string_view name : names) {
        if (!name.empty() && name.size() <= EntryStream::kShortName) {
            lengths |= uint64_t{1} << name.size();
        }
    }
    return lengths;
}

std::array<uint64_t, EntryStream::kScalarMembers> KeysOf(const EntryStream::ScalarMembers& names) {
    std::array<uint64_t, EntryStream::kScalarMembers> keys{};
    for (size_t member = 0; member < names.size(); ++member) {
        keys[member] = ShortNameKey(names[member].data(), names[member].size());
    }
    return keys;
}

// Takes one scalar into a value of its own, as the builder would make it.
class ScalarSink {
public:
    ScalarSink(rapidjson::Value& to, rapidjson::MemoryPoolAllocator<>& pool) : to(to), pool(pool) {}

    void Null() { to.SetNull(); }
    void Bool(bool value) { to.SetBool(value); }
    void Int(int value) { to.SetInt(value); }
    void Uint(unsigned value) { to.SetUint(value); }
    void Int64(int64_t value) { to.SetInt64(value); }
    void Uint64(uint64_t value) { to.SetUint64(value); }
    void Double(double value) { to.SetDouble(value); }
    void String(const char* text, rapidjson::SizeType length, bool) {
        PooledStores::String(to, text, length, pool);
    }
    void RawNumber(const char* text, rapidjson::SizeType length, bool) {
        to.SetString(text, length, pool);
    }

private:
    rapidjson::Value& to;
    rapidjson::MemoryPoolAllocator<>& pool;
};

}  // namespace

// Copied into a local of the reader's parse functions, where its pointers stay in registers.
template <>
struct rapidjson::StreamTraits<InSituInput> {
    enum { copyOptimization = 1 };
};

EntryStream::EntryStream(int maxDepth, const char* keptMember, const ScalarMembers& scalarMembers,
                         rapidjson::MemoryPoolAllocator<>& keptPool, std::function<void()> onNodes,
                         std::function<void(const Value&, const Apart&)> onEntry,
                         StreamedCurves* curves)
    : maxDepth(maxDepth),
      keptMember(keptMember),
      onNodes(std::move(onNodes)),
      scalarMembers(scalarMembers),
      onEntry(std::move(onEntry)),
      curves(curves),
      firstBlock(new char[kFirstBlockBytes]),
      pool(firstBlock.get(), kFirstBlockBytes, kBlockBytes),
      element(&pool, kStackBytes, &pool),
      kept(&keptPool, kStackBytes, &pool),
      scalarKeys(KeysOf(scalarMembers)),
      scalarLengths(LengthsOf(scalarMembers)) {}

EntryStream::~EntryStream() = default;

rapidjson::ParseResult EntryStream::Parse(const std::string& text) {
    const StringScratch strings(text.size() + 1);
    InSituInput input(text.c_str(), strings.Get());
    rapidjson::Reader reader;
    return reader.Parse<rapidjson::kParseInsituFlag>(input, *this);
}

void EntryStream::SettleNesting() {
    nestedAbove = building && !taking ? kMemberDepth : INT_MAX;
}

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
    scalarMet = {};
    apart = Apart();
    scalarPending = -1;
    apartCount = 0;
    classSeen = false;
    classPending = false;
    curveClaimed = false;
    if (curves != nullptr) {
        curves->BeginElement();
    }
}

void EntryStream::BeginMemberValue(Kind kind) {
    if (scalarPending >= 0) {
        KeyScalarMemberInElement();
    }
    classPending = false;
    taking = curveClaimed && kind == Kind::Array;
    SettleNesting();
    if (taking) {
        curves->Open();
    }
    curveClaimed = false;
}

void EntryStream::KeyScalarMemberInElement() {
    const std::string_view name =
        scalarMembers[static_cast<size_t>(std::exchange(scalarPending, -1))];
    element.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()), kCopy);
}

template <class Build>
bool EntryStream::TakeScalarMember(Build build) {
    const auto member = static_cast<size_t>(std::exchange(scalarPending, -1));
    apart.scalars[member] = &scalarValues[member];
    ++apartCount;
    ScalarSink apartValue(scalarValues[member], pool);
    build(apartValue);
    // What beginning and ending any other scalar member's value settles.
    classPending = false;
    curveClaimed = false;
    return true;
}

bool EntryStream::Took(StreamedCurves::Step step) {
    if (step == StreamedCurves::Step::Taken) {
        return true;
    }
    StopTaking();
    return false;
}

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
        apart.kept = keptSeen ? &keptValue : nullptr;
        onEntry(element, apart);
        element.SetNull();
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
    if (scalarPending >= 0) {
        return TakeScalarMember(build);
    }
    BeginValue(Kind::Scalar);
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
    return Scalar([](auto& to) { to.Null(); });
}

bool EntryStream::Bool(bool value) {
    if (taking && Took(curves->Bool(value))) {
        return true;
    }
    return Scalar([value](auto& to) { to.Bool(value); });
}

bool EntryStream::Int(int value) {
    return Number(value, [value](auto& to) { to.Int(value); });
}

bool EntryStream::Uint(unsigned value) {
    return Number(value, [value](auto& to) { to.Uint(value); });
}

bool EntryStream::Int64(int64_t value) {
    return Number(value, [value](auto& to) { to.Int64(value); });
}

bool EntryStream::Uint64(uint64_t value) {
    return Number(value, [value](auto& to) { to.Uint64(value); });
}

bool EntryStream::Double(double value) {
    return Number(value, [value](auto& to) { to.Double(value); });
}

bool EntryStream::RawNumber(const char* text, rapidjson::SizeType length, bool) {
    if (taking) {
        StopTaking();
    }
    return Scalar([&](auto& to) { to.RawNumber(text, length, kCopy); });
}

bool EntryStream::String(const char* text, rapidjson::SizeType length, bool) {
    if (taking) {
        StopTaking();
    }
    if (classPending && curves != nullptr) {
        curves->SetElementClass(std::string_view(text, length));
    }
    return Scalar([&](auto& to) { to.String(text, length, kCopy); });
}

bool EntryStream::Key(const char* text, rapidjson::SizeType length, bool) {
    if (Nested()) {
        Target().Key(text, length, kCopy);
        return true;
    }
    return SettleKey(text, length);
}

bool EntryStream::SettleKey(const char* text, rapidjson::SizeType length) {
    if (taking && Took(curves->Key(std::string_view(text, length)))) {
        return true;
    }
    if (building && !keeping && depth == kMemberDepth) {
        return MemberKey(text, length);
    }
    if (building) {
        Target().Key(text, length, kCopy);
    } else if (depth == 1 && rootIsObject && nodes == Nodes::Missing && length == 5 &&
               std::memcmp(text, "nodes", 5) == 0) {
        nodesKeyPending = true;
    }
    return true;
}

inline bool EntryStream::MemberKey(const char* text, rapidjson::SizeType length) {
    if (!keptSeen && SameName(keptMember, std::string_view(text, length))) {
        keptSeen = true;  // the member's value is built apart, and the element goes without it
        keptPending = true;
        ++apartCount;
        return true;
    }
    const std::string_view name(text, length);
    if (curves != nullptr) {
        OfferMember(name);
    }
    const int scalar = ScalarMember(text, length);
    if (scalar >= 0) {
        scalarMet[static_cast<size_t>(scalar)] = true;
        scalarPending = scalar;  // the key is the element's only if the value is no scalar
        return true;
    }
    element.Key(text, length, kCopy);
    return true;
}

void EntryStream::OfferMember(std::string_view name) {
    if (!classSeen && SameName(name, "node")) {
        classSeen = true;
        classPending = true;
        curveClaimed = false;
        return;
    }
    curveClaimed = curves->Claims(name);
}

bool EntryStream::Enter() {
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
        Target().EndObject(elementItself ? members - apartCount : members);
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
