#pragma once

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "document/StreamedCurves.h"

// Reads the text of a document in one pass and hands each element of the root's "nodes" array
// (the first member of that name) to the loader as soon as it is complete. An element is built
// in a pool that the next one reuses, so the whole tree never exists at once; the value of one
// member that the loader keeps for later (the first of its name) is built apart, in the
// loader's pool, and the element goes without it. Texts nested deeper than the limit are
// refused before anything deeper is built.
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
    // one for every element.
    using Builder = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>,
                                               rapidjson::MemoryPoolAllocator<>>;
    enum class Nodes { Missing, NotArray, Array };

    // `onNodes` runs when the "nodes" array opens, `onEntry` once for each of its elements with
    // the value of its member `keptMember` (null when it has none). The element is valid only
    // during the call; the kept value, made in `keptPool`, may be moved away and kept. `curves`,
    // when not null, is offered the members of each element and holds what it took of one
    // during the call of `onEntry` for it.
    EntryStream(int maxDepth, const char* keptMember, rapidjson::MemoryPoolAllocator<>& keptPool,
                std::function<void()> onNodes, std::function<void(const Value&, Value*)> onEntry,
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
    bool SettleKey(const char* text, rapidjson::SizeType length, bool copy);
    bool SettleEndObject(rapidjson::SizeType members);
    // A key among the element's own members.
    bool MemberKey(const char* text, rapidjson::SizeType length, bool copy);
    // Shows `curves` the element's member that begins.
    void OfferMember(std::string_view name);
    // Hands an element on once it is complete.
    bool EndValue();
    // A value without parts: `build` hands it to the element when one is being built.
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
    std::function<void(const Value&, Value*)> onEntry;
    StreamedCurves* curves;
    std::unique_ptr<char[]> firstBlock;  // the pool's own block, kept from element to element
    rapidjson::MemoryPoolAllocator<> pool;
    // Builds the current element through its handler members, as a parse of it alone would.
    Builder element;
    Builder kept;  // builds the kept member's value
    Value keptValue;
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
