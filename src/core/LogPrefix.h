#pragma once

#include <cstddef>
#include <string_view>

// The prefix of our own log lines, "[Qualified::Function():LINE]: ", made by the compiler from the
// function it stands in and the line it is on, so that it stays true when code moves:
//     Log(LogLevel::Error, LOG_PREFIX, "No resource cache: %s has no mesh.", name);
// The lines whose prefixes are fixed texts of the system take them from FixedPrefix below.
//
// A GNU statement expression (GCC and Clang) holds the prefix in a constant of its own, made at
// compile time from __PRETTY_FUNCTION__ of the enclosing function.
#define LOG_PREFIX                                                                                 \
    (__extension__({                                                                               \
        static constexpr auto lumoLogPrefix =                                                      \
            MakeLogPrefix<sizeof(__PRETTY_FUNCTION__) + kLogPrefixDecoration>(__PRETTY_FUNCTION__, \
                                                                              __LINE__);           \
        lumoLogPrefix.text;                                                                        \
    }))

// Room beyond the function's signature: "[", "():", ten digits, "]: " and the terminator.
constexpr size_t kLogPrefixDecoration = 20;

template <size_t Capacity>
struct LogPrefixText {
    char16_t text[Capacity];
};

namespace log_prefix {

// How GCC and Clang spell the unnamed namespace in a signature.
constexpr std::string_view kAnonymous[] = {"{anonymous}::", "(anonymous namespace)::"};

constexpr size_t SkipAnonymous(std::string_view signature, size_t at) {
    for (std::string_view marker : kAnonymous) {
        if (signature.substr(at, marker.size()) == marker) {
            return at + marker.size();
        }
    }
    return at;
}

// The '(' that opens the parameter list: the first one outside template arguments that does not
// begin an anonymous namespace.
constexpr size_t NameEnd(std::string_view signature) {
    int depth = 0;
    for (size_t at = 0; at < signature.size();) {
        const size_t skipped = SkipAnonymous(signature, at);
        if (skipped != at) {
            at = skipped;
            continue;
        }
        const char c = signature[at];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (c == '(' && depth == 0) {
            return at;
        }
        ++at;
    }
    return signature.size();
}

// Just after the space that ends the return type (outside template arguments and parentheses),
// and after the '*' or '&' that Clang writes against the name; 0 without a return type.
constexpr size_t NameBegin(std::string_view signature, size_t end) {
    int depth = 0;
    size_t begin = 0;
    for (size_t at = end; at > 0; --at) {
        const char c = signature[at - 1];
        if (c == '>' || c == ')') {
            ++depth;
        } else if (c == '<' || c == '(') {
            --depth;
        } else if (c == ' ' && depth == 0) {
            begin = at;
            break;
        }
    }
    while (begin < end && (signature[begin] == '*' || signature[begin] == '&')) {
        ++begin;
    }
    return begin;
}

}  // namespace log_prefix

// "[" + the qualified name in `signature` (a __PRETTY_FUNCTION__ text: return type, parameters,
// template arguments after them and unnamed namespaces left out) + "():" + line + "]: ". Capacity
// must hold the signature and kLogPrefixDecoration; a longer result is cut.
template <size_t Capacity>
constexpr LogPrefixText<Capacity> MakeLogPrefix(std::string_view signature, int line) {
    LogPrefixText<Capacity> prefix{};
    size_t length = 0;
    const auto put = [&prefix, &length](char c) {
        if (length + 1 < Capacity) {
            prefix.text[length++] = static_cast<char16_t>(c);
        }
    };
    put('[');
    const size_t end = log_prefix::NameEnd(signature);
    for (size_t at = log_prefix::NameBegin(signature, end); at < end;) {
        const size_t skipped = log_prefix::SkipAnonymous(signature, at);
        if (skipped != at) {
            at = skipped;
            continue;
        }
        put(signature[at++]);
    }
    for (char c : std::string_view("():")) {
        put(c);
    }
    char digits[12] = {};
    int count = 0;
    unsigned value = line > 0 ? static_cast<unsigned>(line) : 0u;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        put(digits[--count]);
    }
    for (char c : std::string_view("]: ")) {
        put(c);
    }
    return prefix;
}

// The prefixes that are the system's own words, by the file that logs them. They are frozen,
// line numbers included: they are part of the message texts that log readers and their tools
// match, so they stay exactly as they are whatever moves in our code (where LOG_PREFIX would
// follow the code). Tests quote them as literals, which checks this table as well.
namespace FixedPrefix {
// clang-format off
// core/System.cpp
inline constexpr char16_t kSystemReadFile9[] = u"[System::ReadFile():9]: ";
inline constexpr char16_t kSystemReadFile22[] = u"[System::ReadFile():22]: ";
inline constexpr char16_t kSystemReadFile27[] = u"[System::ReadFile():27]: ";
inline constexpr char16_t kSystemReadFilesInFolder41[] = u"[System::ReadFilesInFolder():41]: ";
// platform/Audio.cpp
inline constexpr char16_t kWinMain145[] = u"[WinMain():145]: ";
inline constexpr char16_t kWinMain148[] = u"[WinMain():148]: ";
// graph/Slot.cpp
inline constexpr char16_t kSlotDisconnect127[] = u"[Slot::Disconnect():127]: ";
// gl/OpenGLAPI.cpp
inline constexpr char16_t kOpenGLAPICreateFrameBuffer914[] = u"[OpenGLAPI::CreateFrameBuffer():914]: ";
inline constexpr char16_t kOpenGLAPICreateShaderFromSource168[] = u"[OpenGLAPI::CreateShaderFromSource():168]: ";
inline constexpr char16_t kOpenGLAPICreateShaderFromSource176[] = u"[OpenGLAPI::CreateShaderFromSource():176]: ";
inline constexpr char16_t kOpenGLAPIEnableVertexAttribute997[] = u"[OpenGLAPI::EnableVertexAttribute():997]: ";
inline constexpr char16_t kOpenGLAPIOpenGLAPI66[] = u"[OpenGLAPI::OpenGLAPI():66]: ";
inline constexpr char16_t kOpenGLAPIOpenGLAPI74[] = u"[OpenGLAPI::OpenGLAPI():74]: ";
inline constexpr char16_t kOpenGLAPIOpenGLAPI75[] = u"[OpenGLAPI::OpenGLAPI():75]: ";
inline constexpr char16_t kOpenGLAPIOpenGLAPI78[] = u"[OpenGLAPI::OpenGLAPI():78]: ";
// gl/ShaderProgram.cpp
inline constexpr char16_t kCompileAndAttachShader138[] = u"[CompileAndAttachShader():138]: ";
inline constexpr char16_t kCompileAndAttachShader144[] = u"[CompileAndAttachShader():144]: ";
inline constexpr char16_t kOpenGLAPICreateShaderFromSource197[] = u"[OpenGLAPI::CreateShaderFromSource():197]: ";
inline constexpr char16_t kOpenGLAPICreateShaderFromSource199[] = u"[OpenGLAPI::CreateShaderFromSource():199]: ";
inline constexpr char16_t kOpenGLAPICreateShaderFromSource346[] = u"[OpenGLAPI::CreateShaderFromSource():346]: ";
// shaders/Pass.cpp
inline constexpr char16_t kPassBuildShaderSource106[] = u"[Pass::BuildShaderSource():106]: ";
inline constexpr char16_t kPassOperate54[] = u"[Pass::Operate():54]: ";
inline constexpr char16_t kPassOperate58[] = u"[Pass::Operate():58]: ";
// shaders/ShaderBuilder.cpp
inline constexpr char16_t kShaderBuilderAddGlobalsToDependencies232[] = u"[ShaderBuilder::AddGlobalsToDependencies():232]: ";
inline constexpr char16_t kShaderBuilderCollectInputsAndOutputs95[] = u"[ShaderBuilder::CollectInputsAndOutputs():95]: ";
inline constexpr char16_t kShaderBuilderFromStubs9[] = u"[ShaderBuilder::FromStubs():9]: ";
inline constexpr char16_t kShaderBuilderFromStubs13[] = u"[ShaderBuilder::FromStubs():13]: ";
inline constexpr char16_t kShaderBuilderGenerateSourceFunctions333[] = u"[ShaderBuilder::GenerateSourceFunctions():333]: ";
inline constexpr char16_t kShaderBuilderGenerateSourceMain400[] = u"[ShaderBuilder::GenerateSourceMain():400]: ";
inline constexpr char16_t kShaderBuilderGetTypeString449[] = u"[ShaderBuilder::GetTypeString():449]: ";
inline constexpr char16_t kShaderBuilderShaderBuilder40[] = u"[ShaderBuilder::ShaderBuilder():40]: ";
inline constexpr char16_t kShaderBuilderShaderBuilder45[] = u"[ShaderBuilder::ShaderBuilder():45]: ";
inline constexpr char16_t kShaderBuilderShaderBuilder51[] = u"[ShaderBuilder::ShaderBuilder():51]: ";
inline constexpr char16_t kShaderBuilderShaderBuilder68[] = u"[ShaderBuilder::ShaderBuilder():68]: ";
inline constexpr char16_t kShaderBuilderShaderBuilder71[] = u"[ShaderBuilder::ShaderBuilder():71]: ";
inline constexpr char16_t kShaderBuilderShaderBuilder75[] = u"[ShaderBuilder::ShaderBuilder():75]: ";
inline constexpr char16_t kShaderBuilderTraverseDependencies136[] = u"[ShaderBuilder::TraverseDependencies():136]: ";
// shaders/StubAnalyzer.cpp
inline constexpr char16_t kStubAnalyzerAnalyzeGlobal115[] = u"[StubAnalyzer::AnalyzeGlobal():115]: ";
inline constexpr char16_t kStubAnalyzerAnalyzeGlobal124[] = u"[StubAnalyzer::AnalyzeGlobal():124]: ";
inline constexpr char16_t kStubAnalyzerAnalyzeGlobal132[] = u"[StubAnalyzer::AnalyzeGlobal():132]: ";
inline constexpr char16_t kStubAnalyzerAnalyzeMetadataLine37[] = u"[StubAnalyzer::AnalyzeMetadataLine():37]: ";
inline constexpr char16_t kStubAnalyzerAnalyzeMetadataLine62[] = u"[StubAnalyzer::AnalyzeMetadataLine():62]: ";
inline constexpr char16_t kStubAnalyzerAnalyzeName69[] = u"[StubAnalyzer::AnalyzeName():69]: ";
inline constexpr char16_t kStubAnalyzerAnalyzeParam89[] = u"[StubAnalyzer::AnalyzeParam():89]: ";
inline constexpr char16_t kStubAnalyzerAnalyzeReturns79[] = u"[StubAnalyzer::AnalyzeReturns():79]: ";
inline constexpr char16_t kStubAnalyzerAnalyzeVariable102[] = u"[StubAnalyzer::AnalyzeVariable():102]: ";
inline constexpr char16_t kStubAnalyzerFromText7[] = u"[StubAnalyzer::FromText():7]: ";
inline constexpr char16_t kStubAnalyzerFromText8[] = u"[StubAnalyzer::FromText():8]: ";
inline constexpr char16_t kStubAnalyzerTokenToType158[] = u"[StubAnalyzer::TokenToType():158]: ";
// shaders/StubTokenizer.cpp
inline constexpr char16_t kShadersGetNextQuote63[] = u"[Shaders::GetNextQuote():63]: ";
// document/EnumMapper.cpp
inline constexpr char16_t kEnumMapperGetStringFromEnum132[] = u"[EnumMapper<char>::GetStringFromEnum():132]: ";
// document/JSONDeserializer.cpp
inline constexpr char16_t kJSONDeserializerConnectSlots140[] = u"[JSONDeserializer::ConnectSlots():140]: ";
inline constexpr char16_t kJSONDeserializerConnectSlots154[] = u"[JSONDeserializer::ConnectSlots():154]: ";
inline constexpr char16_t kJSONDeserializerJSONDeserializer15[] = u"[JSONDeserializer::JSONDeserializer():15]: ";
inline constexpr char16_t kJSONDeserializerJSONDeserializer20[] = u"[JSONDeserializer::JSONDeserializer():20]: ";
inline constexpr char16_t kJSONDeserializerJSONDeserializer25[] = u"[JSONDeserializer::JSONDeserializer():25]: ";
// document/TexturePayloadReader.cpp
inline constexpr char16_t kJSONDeserializerDeserializeTextureNode203[] = u"[JSONDeserializer::DeserializeTextureNode():203]: ";
// clang-format on
}  // namespace FixedPrefix
