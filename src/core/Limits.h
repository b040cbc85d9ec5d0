#pragma once

#include <cstdint>

// The largest inputs the player accepts. Each lies far beyond anything a demo made by hand or by
// the editor holds (the sample demo: a 381 kB document, 271 nodes, 10 clips, stubs below
// 7 kB), and each keeps a hostile file from making the player exhaust memory or time. What goes
// past one is refused with an Error line naming the limit; docs/limits.md lists them.
namespace Limits {

// A document file: "demo.lumo" or "loading.lumo".
constexpr uint64_t kDocumentBytes = uint64_t{128} << 20;
// One ".shader" stub file.
constexpr uint64_t kStubBytes = uint64_t{1} << 20;
// The pixels of one texture: width x height x bytes per pixel (4096 x 4096 RGBA8, 2048 x 2048
// RGBA32F).
constexpr int64_t kTextureBytes = int64_t{64} << 20;
// The vertices and the indices of one mesh.
constexpr int32_t kMeshVertices = 1 << 22;
constexpr int32_t kMeshIndices = 1 << 24;
// The node entries of one document; the rest are not loaded.
constexpr int32_t kNodes = 1 << 21;
// The clips one movie places on its tracks; the rest are not shown.
constexpr int32_t kClips = 1 << 17;

}  // namespace Limits
