// Feeds arbitrary bytes to the stub analysis, then builds a program from the stub the text makes
// (as both stages), so the slots it grows and the emission see the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "shaders/ShaderBuilder.h"
#include "shaders/StubAnalyzer.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubNode.h"

namespace {

StubLibrary& Library() {
    static StubLibrary* library = [] {
        auto* made = new StubLibrary();
        made->AddStub("uber", ":name \"uber\"\r\nSHADER {\r\n}\r\n");
        return made;
    }();
    return *library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Library();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!StubAnalyzer::FromText(text)) {
        return 0;
    }
    auto stub = std::make_shared<StubNode>();
    stub->GetSourceSlot().GetDefault()->SetValue(text);
    ShaderBuilder::FromStubs(stub, stub);
    return 0;
}
