#pragma once

// The names of the library stubs the system itself asks for, by their path below the stub folder
// without the extension. Every demo's stub folder must hold them: the pass includes "uber" in
// every program, the solid material draws with the solid pair, and the post-processor makes its
// shadow pass and its full-screen passes from the rest.
namespace LibraryStub {
inline constexpr const char* kUber = "uber";
inline constexpr const char* kSolidVertex = "material/solid/solidPass-vertex";
inline constexpr const char* kSolidFragment = "material/solid/solidPass-fragment";
inline constexpr const char* kShadowVertex = "material/solid/shadowPass-vertex";
inline constexpr const char* kShadowFragment = "material/solid/shadowPass-fragment";
inline constexpr const char* kFullScreen = "postprocess/fullscreen-vertex";
inline constexpr const char* kBlurFirst = "postprocess/gaussianblur-horizontal-first";
inline constexpr const char* kBlurHorizontal = "postprocess/gaussianblur-horizontal";
inline constexpr const char* kBlurVertical = "postprocess/gaussianblur-vertical";
inline constexpr const char* kComposite = "postprocess/gaussianblur-blend-msaa";
inline constexpr const char* kDepthOfField = "postprocess/depth-of-field";
}  // namespace LibraryStub
