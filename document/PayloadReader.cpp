#include "document/PayloadReader.h"

void PayloadReaderTable::Register(std::type_index nodeClass, const PayloadReader* reader) {
    readers[nodeClass] = reader;
}

const PayloadReader* PayloadReaderTable::Find(const Node& node) const {
    auto entry = readers.find(typeid(node));
    return entry == readers.end() ? nullptr : entry->second;
}

PayloadReaderTable& GetPayloadReaders() {
    static PayloadReaderTable table;
    return table;
}
