#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/ProcessWide.h"
#include "shaders/StubNode.h"

// The stub nodes made from the stub files, by name. The player makes one at start-up, before it
// scans the stub folder, and destroys it at shutdown; while it exists it is the process-wide
// library (ProcessWide). Its nodes belong to no document.
class StubLibrary : public ProcessWide<StubLibrary> {
public:
    StubLibrary() = default;
    ~StubLibrary();

    // Makes the stub on first use of the name; a changed text is analysed at once and the node
    // keeps its identity, so whatever is connected to it stays connected.
    void AddStub(const std::string& name, const std::string& text);

    // Throws std::out_of_range for a name the library does not hold.
    const std::shared_ptr<StubNode>& GetStub(const std::string& name) const;
    // Null for a name the library does not hold.
    std::shared_ptr<StubNode> FindStub(std::string_view name) const;

    const std::map<std::string, std::shared_ptr<StubNode>, std::less<>>& GetStubs() const {
        return stubs;
    }

private:
    std::map<std::string, std::shared_ptr<StubNode>, std::less<>> stubs;
};
