/*
 * Writes a chain of path records as text: parents append first, and a "/" goes in only after text
 * already written.
 */
#include "document/JSONPath.h"

std::string JSONPath::Text() const {
    std::string text;
    Append(text);
    return text;
}

void JSONPath::Append(std::string& out) const {
    if (parent != nullptr) {
        parent->Append(out);
    }
    if (kind == Kind::Entry) {
        return;
    }
    if (!out.empty()) {
        out += '/';
    }
    if (kind == Kind::Index) {
        out += std::to_string(index);
    } else {
        out += Name();
    }
}
