#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shaders/StubMetadata.h"
#include "shaders/StubTokenizer.h"

// Turns a stub text into its metadata. Forgiving: each faulty metadata line is logged and
// skipped; only a text without a name gives nothing.
class StubAnalyzer {
public:
    static std::shared_ptr<const StubMetadata> FromText(std::string_view text);

private:
    explicit StubAnalyzer(std::string_view text) : text(text) {}

    std::shared_ptr<const StubMetadata> Run();
    void AnalyzeMetadataLine(const StubLine& line);
    void AnalyzeName(const StubLine& line);
    void AnalyzeReturns(const StubLine& line);
    void AnalyzeParam(const StubLine& line);
    void AnalyzeVariable(const StubLine& line, std::vector<StubVariable>& list);
    void AnalyzeGlobal(const StubLine& line);
    ValueType TokenToType(const StubToken& token);

    std::string_view text;
    int lineNumber = 1;  // of the line being analysed, for messages
    std::optional<std::string> name;
    std::string body;
    ValueType returnType = ValueType::None;
    std::vector<StubParam> params;
    std::vector<StubGlobal> globals;
    std::vector<StubVariable> inputs;
    std::vector<StubVariable> outputs;
};
