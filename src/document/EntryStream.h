#pragma once

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Reads the text of a document in one pass and hands each element of the root's first "nodes"
// member, when that is an array, to the loader as soon as the element is complete. Each element
// is built as a tree of its own, in a pool that the next one reuses, so the tree of the whole
// text never exists at once. Documents come from outside: a text nested deeper than the limit is
// refused during the pass, before anything deeper is built, since the parse recurses once per
// level.
//
// Also RapidJSON's handler for the pass; only the reader calls those members.
class EntryStream {
public:
    using Value = rapidjson::Value;
    // Builds an element through its handler members, its stack in the element pool as well.
    using Builder = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>,
                                               rapidjson::MemoryPoolAllocator<>>;
    enum class Nodes { Missing, NotArray, Array };

    // `onNodes` runs when the "nodes" array opens, `onEntry` once for each of its elements; the
    // element is valid only during the call.
    EntryStream(int maxDepth, std::function<void()> onNodes,
                std::function<void(const Value&)> onEntry);
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    rapidjson::ParseResult Parse(const std::string& text);
    // After Parse: what the text turned out to hold.
    bool TooDeep() const { return tooDeep; }
    bool RootIsObject() const { return rootIsObject; }
    Nodes GetNodes() const { return nodes; }

    bool Null() { return Scalar(&Builder::Null); }
    bool Bool(bool value) { return Scalar(&Builder::Bool, value); }
    bool Int(int value) { return Scalar(&Builder::Int, value); }
    bool Uint(unsigned value) { return Scalar(&Builder::Uint, value); }
    bool Int64(int64_t value) { return Scalar(&Builder::Int64, value); }
    bool Uint64(uint64_t value) { return Scalar(&Builder::Uint64, value); }
    bool Double(double value) { return Scalar(&Builder::Double, value); }
    // A string lives only until the next event: the builder copies it.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return Scalar(&Builder::RawNumber, text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return Scalar(&Builder::String, text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy);
    bool StartObject();
    bool EndObject(rapidjson::SizeType members);
    bool StartArray();
    bool EndArray(rapidjson::SizeType elements);

private:
    enum class Kind { Scalar, Object, Array };

    // Settles what a value that begins now is to the root: the root itself, the value of
    // "nodes" or one of its elements.
    void BeginValue(Kind kind);
    // Hands the element on once it is complete.
    bool EndValue();
    // A value without parts, which `build` adds to the element being built.
    template <class... Parameters, class... Arguments>
    bool Scalar(bool (Builder::*build)(Parameters...), Arguments... arguments) {
        BeginValue(Kind::Scalar);
        if (building && !(element.*build)(arguments...)) {
            return false;
        }
        return EndValue();
    }
    bool Open(Kind kind);

    int maxDepth;
    std::function<void()> onNodes;
    std::function<void(const Value&)> onEntry;
    std::unique_ptr<char[]> firstBlock;  // the pool's own block, kept from element to element
    rapidjson::MemoryPoolAllocator<> pool;
    Builder element;
    int depth = 0;  // of the objects and arrays open
    bool tooDeep = false;
    bool rootIsObject = false;
    Nodes nodes = Nodes::Missing;
    bool nodesKeyPending = false;  // the key just read is the root's first "nodes"
    bool inNodes = false;          // inside the "nodes" array
    bool building = false;         // inside one of its elements
};
