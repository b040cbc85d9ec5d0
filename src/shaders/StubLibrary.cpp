/*
 * Keeps one node per stub name and feeds it new text through its source slot, so a changed text
 * reaches the existing node.
 */
#include "shaders/StubLibrary.h"

StubLibrary::~StubLibrary() {
    // Every stub is disconnected while the map still holds them all; only then are they released.
    for (auto& [name, stub] : stubs) {
        stub->DisconnectDependants();
    }
    stubs.clear();
}

void StubLibrary::AddStub(const std::string& name, const std::string& text) {
    std::shared_ptr<StubNode>& stub = stubs[name];
    if (!stub) {
        stub = std::make_shared<StubNode>();
    }
    const std::shared_ptr<StubNode> node = stub;  // the map may change while messages run
    node->GetSourceSlot().SetDefault(text);
}

const std::shared_ptr<StubNode>& StubLibrary::GetStub(const std::string& name) const {
    return stubs.at(name);
}

std::shared_ptr<StubNode> StubLibrary::FindStub(std::string_view name) const {
    const auto found = stubs.find(name);
    return found != stubs.end() ? found->second : nullptr;
}
