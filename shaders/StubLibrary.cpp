#include "shaders/StubLibrary.h"

#include <algorithm>
#include <vector>

namespace {

// The libraries alive, oldest first. The player has one; tests may nest them. Never destroyed, so
// a library that outlives static destruction can still take itself out.
std::vector<StubLibrary*>& LiveLibraries() {
    static auto* libraries = new std::vector<StubLibrary*>();
    return *libraries;
}

}  // namespace

StubLibrary* GetStubLibrary() {
    const std::vector<StubLibrary*>& libraries = LiveLibraries();
    return libraries.empty() ? nullptr : libraries.back();
}

StubLibrary::StubLibrary() {
    LiveLibraries().push_back(this);
}

StubLibrary::~StubLibrary() {
    for (auto& [name, stub] : stubs) {
        stub->DisconnectDependants();
    }
    stubs.clear();
    std::vector<StubLibrary*>& libraries = LiveLibraries();
    libraries.erase(std::remove(libraries.begin(), libraries.end(), this), libraries.end());
}

void StubLibrary::AddStub(const std::string& name, const std::string& text) {
    std::shared_ptr<StubNode>& stub = stubs[name];
    if (!stub) {
        stub = std::make_shared<StubNode>();
    }
    const std::shared_ptr<StubNode> node = stub;  // the map may change while messages run
    node->GetSourceSlot().GetDefault()->SetValue(text);
}

const std::shared_ptr<StubNode>& StubLibrary::GetStub(const std::string& name) const {
    return stubs.at(name);
}

std::shared_ptr<StubNode> StubLibrary::FindStub(std::string_view name) const {
    const auto found = stubs.find(name);
    return found != stubs.end() ? found->second : nullptr;
}
