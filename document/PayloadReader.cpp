/*
 * Looks up a payload reader by a node's exact dynamic class and remembers the answer, misses
 * included, for the next node of that class.
 */
#include "document/PayloadReader.h"

void PayloadReaderTable::Register(std::type_index nodeClass, const PayloadReader* reader) {
    readers[nodeClass] = reader;
    // A remembered null would otherwise hide a reader registered after its class was looked up.
    found.clear();
}

const PayloadReader* PayloadReaderTable::Find(const Node& node) const {
    const std::type_info& nodeClass = typeid(node);
    auto known = found.find(&nodeClass);
    if (known != found.end()) {
        return known->second;
    }
    auto entry = readers.find(nodeClass);
    const PayloadReader* reader = entry == readers.end() ? nullptr : entry->second;
    found.emplace(&nodeClass, reader);
    return reader;
}

PayloadReaderTable& GetPayloadReaders() {
    static PayloadReaderTable table;
    return table;
}
