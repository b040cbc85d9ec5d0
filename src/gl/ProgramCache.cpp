#include "gl/ProgramCache.h"

#include <GL/glew.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "gl/OpenGLAPI.h"
#include "gl/ShaderCompileTime.h"

namespace {

// Lets the driver choose how many threads compile.
constexpr GLuint kDriverChoosesThreads = 0xFFFFFFFFu;
// How long the main thread sleeps between two looks at a build still running: far below the
// time of any compile, so that waiting adds nothing that shows.
constexpr auto kPollInterval = std::chrono::microseconds(100);

// Turns parallel compiling on where the driver offers it; false where it does not.
bool StartCompilerThreads() {
    if (GLEW_KHR_parallel_shader_compile && glMaxShaderCompilerThreadsKHR != nullptr) {
        glMaxShaderCompilerThreadsKHR(kDriverChoosesThreads);
        return true;
    }
    if (GLEW_ARB_parallel_shader_compile && glMaxShaderCompilerThreadsARB != nullptr) {
        glMaxShaderCompilerThreadsARB(kDriverChoosesThreads);
        return true;
    }
    return false;
}

// Compiles without asking how it went: reading any status here would wait for the compile.
GLuint StartCompile(GLuint program, GLenum stage, const std::string& text) {
    const GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    const auto length = static_cast<GLint>(text.size());
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    glAttachShader(program, shader);
    return shader;
}

bool Compiled(GLuint shader) {
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled == GL_TRUE;
}

class Stopwatch {
public:
    explicit Stopwatch(double& total) : total(total), start(std::chrono::steady_clock::now()) {}
    ~Stopwatch() {
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    double& total;
    std::chrono::steady_clock::time_point start;
};

}  // namespace

ProgramCache::ProgramCache() : parallel(OpenGLAPI::TryGet() != nullptr && StartCompilerThreads()) {
    counts.parallel = parallel;
}

// The records delete their GL objects.
ProgramCache::~ProgramCache() = default;

std::string ProgramCache::KeyOf(const std::string& vertexText, const std::string& fragmentText) {
    std::string key;
    key.reserve(vertexText.size() + 1 + fragmentText.size());
    key.append(vertexText).push_back('\0');
    key.append(fragmentText);
    return key;
}

std::shared_ptr<ShaderProgram> ProgramCache::FindLive(const std::string& key) const {
    const auto found = programs.find(key);
    return found != programs.end() ? found->second.lock() : nullptr;
}

std::shared_ptr<ShaderProgram> ProgramCache::Acquire(const std::string& vertexText,
                                                     const std::string& fragmentText) {
    const std::string key = KeyOf(vertexText, fragmentText);
    ++counts.requested;
    keysAsked.insert(std::hash<std::string>()(key));
    if (std::shared_ptr<ShaderProgram> live = FindLive(key)) {
        ++counts.shared;
        RepeatNotes(*live);
        return live;
    }

    std::shared_ptr<ShaderProgram> made;
    {
        Stopwatch stopwatch(counts.compileSeconds);
        const auto started = submitted.find(key);
        if (started != submitted.end()) {
            Submitted build = std::move(started->second);
            submitted.erase(started);
            made = Finish(build);
        } else {
            made =
                OpenGLAPI::Get().CreateShaderFromSource(vertexText.c_str(), fragmentText.c_str());
        }
    }
    if (!made) {
        ++counts.failed;
        return nullptr;
    }
    ++counts.linked;
    ForgetReleased();
    programs[key] = made;
    return made;
}

void ProgramCache::Submit(const std::string& vertexText, const std::string& fragmentText) {
    if (!parallel) {
        return;
    }
    std::string key = KeyOf(vertexText, fragmentText);
    if (submitted.count(key) != 0 || FindLive(key) != nullptr) {
        return;
    }
    Stopwatch stopwatch(counts.compileSeconds);
    const ShaderCompileTime::Scope timing;  // the process's figure, as a build made at once adds
    Submitted build{std::make_shared<ShaderProgram>(), vertexText, fragmentText};
    ShaderProgram& shader = *build.shader;
    shader.program = glCreateProgram();
    shader.vertexShader = StartCompile(shader.program, GL_VERTEX_SHADER, vertexText);
    shader.fragmentShader = StartCompile(shader.program, GL_FRAGMENT_SHADER, fragmentText);
    glLinkProgram(shader.program);
    submitted.emplace(std::move(key), std::move(build));
}

// The same checks, in the same order and with the same lines, as a build made in one call: the
// vertex stage, the fragment stage, then the link.
std::shared_ptr<ShaderProgram> ProgramCache::Finish(const Submitted& build) {
    const ShaderCompileTime::Scope timing;
    ShaderProgram& shader = *build.shader;
    WaitUntilComplete(shader.program);
    if (!Compiled(shader.vertexShader)) {
        ReportCompileFailure(shader.vertexShader, build.vertexText.c_str());
        ReportStageFailure(GL_VERTEX_SHADER);
        return nullptr;  // the record deletes what was made
    }
    if (!Compiled(shader.fragmentShader)) {
        ReportCompileFailure(shader.fragmentShader, build.fragmentText.c_str());
        ReportStageFailure(GL_FRAGMENT_SHADER);
        return nullptr;
    }
    if (!ReadLinkResult(shader)) {
        return nullptr;
    }
    OpenGLAPI::Get().DumpLinkedShaders(build.vertexText.c_str(), build.fragmentText.c_str());
    FinishProgram(shader);
    return build.shader;
}

// A lost context reports every build complete, so this ends.
void ProgramCache::WaitUntilComplete(uint32_t program) {
    GLint complete = GL_FALSE;
    glGetProgramiv(program, GL_COMPLETION_STATUS_KHR, &complete);
    while (complete == GL_FALSE) {
        std::this_thread::sleep_for(kPollInterval);
        glGetProgramiv(program, GL_COMPLETION_STATUS_KHR, &complete);
    }
}

// Keys of programs whose last pass let go; their texts would otherwise stay for the whole run.
void ProgramCache::ForgetReleased() {
    for (auto entry = programs.begin(); entry != programs.end();) {
        entry = entry->second.expired() ? programs.erase(entry) : std::next(entry);
    }
}

ProgramCounts ProgramCache::GetCounts() const {
    ProgramCounts now = counts;
    now.distinct = keysAsked.size();
    now.live = 0;
    for (const auto& entry : programs) {
        now.live += entry.second.expired() ? 0 : 1;
    }
    return now;
}
