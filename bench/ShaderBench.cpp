// Generating a program's GLSL from its stub graph against compiling and linking that text on the
// driver (Mesa's llvmpipe without a display): generation must stay a small part of a build.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/SideBySide.h"
#include "gl/OpenGLAPI.h"
#include "gl/ShaderProgram.h"
#include "platform/Window.h"
#include "shaders/ShaderBuilder.h"
#include "shaders/StubLibrary.h"
#include "shaders/StubScan.h"

namespace {

// The library's solid-material pass, as a material builds it.
void Shader(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Every compile of the same text would otherwise be a lookup in Mesa's shader cache.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    std::unique_ptr<Window> window = Window::Open(64, 64);
    if (!window) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    OpenGLAPI gl;
    StubLibrary library;
    ScanStubFolder(std::string(LUMO_SOURCE_DIR) + "/engine/main/", library);
    const std::shared_ptr<StubNode> vertex = library.FindStub("material/solid/solidPass-vertex");
    const std::shared_ptr<StubNode> fragment =
        library.FindStub("material/solid/solidPass-fragment");
    if (!vertex || !fragment) {
        state.SkipWithError("the library has no solid pass");
        return;
    }
    std::shared_ptr<ShaderSource> source = ShaderBuilder::FromStubs(vertex, fragment);
    if (!source ||
        !gl.CreateShaderFromSource(source->vertexText.c_str(), source->fragmentText.c_str())) {
        state.SkipWithError("the solid pass does not build");
        return;
    }
    SideBySide timing(state, "compile_and_link", "generate");
    for (auto _ : state) {
        timing.Run(
            [&] {
                const auto program = gl.CreateShaderFromSource(source->vertexText.c_str(),
                                                               source->fragmentText.c_str());
                benchmark::DoNotOptimize(program.get());
            },
            [&] { source = ShaderBuilder::FromStubs(vertex, fragment); }, [] {});
    }
    timing.Report();
}
BENCHMARK(Shader)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
