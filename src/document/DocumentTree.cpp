#include "document/DocumentTree.h"

#include <rapidjson/reader.h>

namespace {

// RapidJSON's handler for the parse: hands every event to the tree's builder and stops the parse
// at the first object or array that opens deeper than the limit.
class NestingLimit {
public:
    NestingLimit(rapidjson::Document& builder, int maxDepth, bool& tooDeep)
        : builder(builder), maxDepth(maxDepth), tooDeep(tooDeep) {}

    bool Null() { return builder.Null(); }
    bool Bool(bool value) { return builder.Bool(value); }
    bool Int(int value) { return builder.Int(value); }
    bool Uint(unsigned value) { return builder.Uint(value); }
    bool Int64(int64_t value) { return builder.Int64(value); }
    bool Uint64(uint64_t value) { return builder.Uint64(value); }
    bool Double(double value) { return builder.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return builder.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return builder.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return builder.Key(text, length, copy);
    }
    bool StartObject() { return Enter() && builder.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth;
        return builder.EndObject(members);
    }
    bool StartArray() { return Enter() && builder.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth;
        return builder.EndArray(elements);
    }

private:
    bool Enter() {
        tooDeep = ++depth > maxDepth;
        return !tooDeep;
    }

    rapidjson::Document& builder;
    int maxDepth;
    bool& tooDeep;
    int depth = 0;
};

}  // namespace

DocumentTree::DocumentTree(const std::string& text, int maxDepth) {
    // Populate takes the one value the events built as the tree, and only when the parse ends
    // well; otherwise the tree stays null.
    auto parse = [&](rapidjson::Document& builder) {
        NestingLimit handler(builder, maxDepth, tooDeep);
        rapidjson::StringStream input(text.c_str());
        rapidjson::Reader reader;
        result = reader.Parse(input, handler);
        return !result.IsError();
    };
    tree.Populate(parse);
    if (RootIsObject()) {
        const auto member = tree.FindMember("nodes");
        nodes = member != tree.MemberEnd() ? &member->value : nullptr;
    }
}

DocumentTree::Nodes DocumentTree::GetNodes() const {
    if (nodes == nullptr) {
        return Nodes::Missing;
    }
    return nodes->IsArray() ? Nodes::Array : Nodes::NotArray;
}
