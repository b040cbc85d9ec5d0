/*
 * Looks up a node's reader by the last class asked for, then by type_info address, and by
 * type_index only when both miss. Registering discards the remembered answers, nulls included.
 */
#include "document/PayloadReader.h"

void PayloadReaderTable::Register(std::type_index nodeClass, const PayloadReader* reader) {
    readers[nodeClass] = reader;
    found.clear();
    lastClass = nullptr;
}

const PayloadReader* PayloadReaderTable::Find(const Node& node) const {
    const std::type_info& nodeClass = typeid(node);
    if (&nodeClass == lastClass) {
        return lastReader;  // entries of one class tend to come together
    }
    auto known = found.find(&nodeClass);
    if (known == found.end()) {
        auto entry = readers.find(nodeClass);
        known = found.emplace(&nodeClass, entry == readers.end() ? nullptr : entry->second).first;
    }
    lastClass = &nodeClass;
    lastReader = known->second;
    return lastReader;
}

PayloadReaderTable& GetPayloadReaders() {
    // Made at the first call, so static objects of other units can register in whatever order they
    // are constructed.
    static auto* table = new PayloadReaderTable();  // filled during static start-up
    return *table;
}
