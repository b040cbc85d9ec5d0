#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "gl/ShaderProgram.h"

// What the program cache has done since it was made: for a check's summary and the statistics.
struct ProgramCounts {
    size_t requested = 0;         // programs asked for, one per compiling pass
    size_t distinct = 0;          // distinct pairs of texts among them
    size_t linked = 0;            // programs compiled and linked
    size_t shared = 0;            // requests answered with a program that was already there
    size_t failed = 0;            // builds that gave no program
    size_t live = 0;              // distinct programs held by passes now
    double compileSeconds = 0.0;  // spent in compile, link and reflection calls
    bool parallel = false;        // the driver compiles in threads of its own
};

// One program per distinct pair of (vertex text, fragment text): passes whose generated texts are
// equal share one ShaderProgram. Equal texts give the same uniform block, samplers and inputs,
// so each pass keeps only its own values and render state. The passes own the programs; the
// cache only remembers them, and a program goes (with its GL objects) when its last pass lets go.
//
// A build that fails is not remembered: every pass with that text compiles it and logs the
// reasons itself, as if it were alone. A pass handed an existing program logs again the notes
// of its build (ShaderProgram::notes), so the log reads as if each pass had built its own.
//
// Where the driver compiles in threads of its own (GL_KHR_parallel_shader_compile or the ARB
// form), Submit starts a build without asking for any status, and Acquire finishes it later:
// submitting everything a warm-up will need before the first Acquire keeps the driver's threads
// busy while the main thread waits on one program. Without the extension Submit does nothing
// and Acquire compiles as a single call.
//
// Owned by the resource cache; needs the OpenGL layer for as long as it lives. Main thread only.
class ProgramCache {
public:
    ProgramCache();
    // Deletes the builds that were submitted and never asked for.
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // The program for the two texts: one a pass already holds, a submitted build finished, or a
    // build made now. Empty on failure, with the reasons logged.
    std::shared_ptr<ShaderProgram> Acquire(const std::string& vertexText,
                                           const std::string& fragmentText);
    // Starts building the program for the two texts in the driver's threads. Nothing happens
    // without parallel compiling, or when that program lives or was submitted already.
    void Submit(const std::string& vertexText, const std::string& fragmentText);

    ProgramCounts GetCounts() const;
    bool CompilesInParallel() const { return parallel; }

private:
    // A build that the driver may still be working on: compiled, attached and linked, with no
    // status read yet.
    struct Submitted {
        std::shared_ptr<ShaderProgram> shader;
        std::string vertexText;
        std::string fragmentText;
    };

    static std::string KeyOf(const std::string& vertexText, const std::string& fragmentText);
    std::shared_ptr<ShaderProgram> FindLive(const std::string& key) const;
    // Reads what the driver made of a submitted build and logs as a build made at once would.
    static std::shared_ptr<ShaderProgram> Finish(const Submitted& build);
    static void WaitUntilComplete(uint32_t program);
    void ForgetReleased();

    bool parallel = false;
    // Keyed by the vertex text, a NUL and the fragment text (neither text holds a NUL).
    std::unordered_map<std::string, std::weak_ptr<ShaderProgram>> programs;
    std::unordered_map<std::string, Submitted> submitted;
    std::unordered_set<size_t> keysAsked;  // hashes of every key asked for, for the counts
    ProgramCounts counts;
};
