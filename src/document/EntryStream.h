#pragma once

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "document/StreamedCurves.h"
#include "document/WholeValueStores.h"
#include "graph/SlotName.h"

// Reads the text of a document in one pass and hands each element of the root's "nodes" array
// (the first member of that name) to the loader as soon as it is complete. An element is built
// in a pool that the next one reuses, so the whole tree never exists at once; the value of one
// member that the loader keeps for later (the first of its name) is built apart, in the
// loader's pool, and the element goes without it. So do a few members every element has, each
// the first of its name, when their values are scalars: they are handed over as read, without
// a key in the element or a search for it (an object or array stays in the element, where it
// is read and reported as any other). Texts nested deeper than the limit are refused before
// anything deeper is built.
//
// The point arrays of spline elements may be taken by a StreamedCurves without being built (see
// there); the element keeps an empty array in their place.
//
// Also RapidJSON's handler for the pass; only the reader calls those members.
class EntryStream {
public:
    using Value = rapidjson::Value;
    // Builds a value through its handler members, on a stack in the element pool: RapidJSON
    // frees a builder's stack after each value it hands over, and would otherwise allocate a new
    // one for every element. Its values are made by WholeValueStores.
    using Builder = PooledBuilder;
    enum class Nodes { Missing, NotArray, Array };
    static constexpr size_t kScalarMembers = 3;
    static constexpr size_t kShortName = 8;  // the longest name ShortNameKey packs
    // Names of the members taken apart when scalars, of at most kShortName bytes; an empty name
    // stands for none.
    using ScalarMembers = std::array<std::string_view, kScalarMembers>;
    // What an element hands over apart from its tree.
    struct Apart {
        Value* kept = nullptr;  // the kept member's value; null when the element has none
        // The scalar members' values, in the order of their names; null where the element has
        // no member of the name or the first has no scalar value.
        std::array<const Value*, kScalarMembers> scalars{};
    };

    // `onNodes` runs when the "nodes" array opens, `onEntry` once for each of its elements with
    // what it hands over apart: the value of its member `keptMember`, and of the members named
    // in `scalarMembers`. The element and its scalars are valid only during the call; the kept
    // value, made in `keptPool`, may be moved away and kept. `curves`, when not null, is offered
    // the members of each element and holds what it took of one during the call of `onEntry`
    // for it.
    EntryStream(int maxDepth, const char* keptMember, const ScalarMembers& scalarMembers,
                rapidjson::MemoryPoolAllocator<>& keptPool, std::function<void()> onNodes,
                std::function<void(const Value&, const Apart&)> onEntry,
                StreamedCurves* curves = nullptr);
    ~EntryStream();
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    rapidjson::ParseResult Parse(const std::string& text);
    // After Parse: what the text turned out to hold.
    bool TooDeep() const { return tooDeep; }
    bool RootIsObject() const { return rootIsObject; }
    Nodes GetNodes() const { return nodes; }

    bool Null();
    bool Bool(bool value);
    bool Int(int value);
    bool Uint(unsigned value);
    bool Int64(int64_t value);
    bool Uint64(uint64_t value);
    bool Double(double value);
    // A string lives only until the next begins (Parse): whatever keeps one copies it.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy);
    bool String(const char* text, rapidjson::SizeType length, bool copy);
    bool Key(const char* text, rapidjson::SizeType length, bool copy);
    bool StartObject();
    bool EndObject(rapidjson::SizeType members);
    bool StartArray();
    bool EndArray(rapidjson::SizeType elements);

private:
    enum class Kind { Scalar, Object, Array };

    // Settles what a value that starts now is to the root: the root itself, the value of
    // "nodes", the start of an element to build, or the value of one of its members.
    void BeginValue(Kind kind);
    void BeginElement();
    void BeginKept();
    void BeginMemberValue(Kind kind);
    // The events that are not Nested.
    bool SettleKey(const char* text, rapidjson::SizeType length);
    bool SettleEndObject(rapidjson::SizeType members);
    // A key among the element's own members.
    bool MemberKey(const char* text, rapidjson::SizeType length);
    // The scalar member whose first the key is, or -1.
    int ScalarMember(const char* text, size_t length) const {
        if ((scalarLengths >> (length < 64 ? length : 63) & 1) == 0) {
            return -1;  // most keys
        }
        const uint64_t key = ShortNameKey(text, length);
        for (size_t member = 0; member < kScalarMembers; ++member) {
            if (key == scalarKeys[member] && length == scalarMembers[member].size() &&
                !scalarMet[member]) {
                return static_cast<int>(member);
            }
        }
        return -1;
    }
    // The value of the scalar member whose key was just read is a scalar: `build` takes it apart.
    template <class Build>
    bool TakeScalarMember(Build build);
    // It is not: the element gets the member's key after all.
    void KeyScalarMemberInElement();
    // Shows `curves` the element's member that begins.
    void OfferMember(std::string_view name);
    // Hands an element on once it is complete.
    bool EndValue();
    // A value without parts: `build` hands it to the element when one is being built, or takes
    // it apart.
    template <class Build>
    bool Scalar(Build build);
    // A number, which `curves` may take.
    template <class N, class Build>
    bool Number(N value, Build build);
    bool Enter();
    // The start of an object or an array.
    bool Open(Kind kind);
    Builder& Target() { return *target; }
    // Inside the value of one of the element's members, where an event only needs building:
    // nothing begins or ends that the stream settles (BeginValue and EndValue do nothing).
    bool Nested() const { return depth > nestedAbove; }
    // Called whenever `building` or `taking` changes.
    void SettleNesting();
    // Called whenever `keeping` changes.
    void SettleTarget() { target = keeping ? &kept : &element; }
    // Whether `curves` took the event; when it departs, what it took is built after all and the
    // event is the element's.
    bool Took(StreamedCurves::Step step);
    // The event cannot be a point's: what `curves` took is built after all.
    void StopTaking();

    int maxDepth;
    std::string_view keptMember;
    std::function<void()> onNodes;
    ScalarMembers scalarMembers;
    std::function<void(const Value&, const Apart&)> onEntry;
    StreamedCurves* curves;
    std::unique_ptr<char[]> firstBlock;  // the pool's own block, kept from element to element
    rapidjson::MemoryPoolAllocator<> pool;
    // Builds the current element through its handler members, as a parse of it alone would.
    Builder element;
    Builder kept;  // builds the kept member's value
    Value keptValue;
    std::array<Value, kScalarMembers> scalarValues;
    std::array<bool, kScalarMembers> scalarMet{};     // the element has had a member of the name
    Apart apart;                                      // of the element being built
    std::array<uint64_t, kScalarMembers> scalarKeys;  // their names for ScalarMember
    uint64_t scalarLengths;  // a bit for each length of their names, to pass most keys by
    int scalarPending = -1;  // the key just read is the first of this scalar member
    rapidjson::SizeType apartCount = 0;  // the element's members handed over apart
    Builder* target = &element;  // the builder of the value being read: `kept` while keeping
    int depth = 0;
    int nestedAbove = INT_MAX;  // the depth beyond which events are Nested
    bool tooDeep = false;
    bool rootIsObject = false;
    Nodes nodes = Nodes::Missing;
    bool nodesKeyPending = false;  // the key just read is the root's first "nodes"
    bool inNodes = false;          // inside the "nodes" array
    bool building = false;         // inside one of its elements
    bool keptSeen = false;         // the element has had its kept member
    bool keptPending = false;      // the key just read is the kept member's
    bool keeping = false;          // inside the kept member's value
    bool classSeen = false;        // the element has had a "node" member
    bool classPending = false;     // the key just read is the element's first "node", for `curves`
    bool curveClaimed = false;     // `curves` claims the member whose key was just read
    bool taking = false;           // inside an array that `curves` takes
};
