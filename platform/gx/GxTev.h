#pragma once
// The texture environment, colour channels, alpha compare and fog as one
// generated GLSL 3.30 family. The state a draw depends on for its program is
// packed into a ProgramKey (constants such as register colours, lights,
// references and fog distances are uniforms and stay out of it); a
// ProgramCache finds the program a key stands for. GL-free: the GL side is
// GlPrograms.
//
// Arithmetic, as the hardware's 8-bit stages do it:
// - Inputs a, b and c are 0..255 (register values clamped), d is the signed
//   register value (-1024..1023). The konst fractions are k x 255 / 8 rounded
//   down (1/2 is 127); "half" is 128.
// - lerp = (a (255 - c) + b c + 127) / 255, rounded to the nearest integer.
// - Add: (d + lerp + bias) x scale; subtract: (d - lerp + bias) x scale; bias
//   is +128 or -128, the scale 1, 2, 4 or 1/2 (an arithmetic shift).
// - Compare: d + (a > b or a == b ? c : 0), a and b taken as the red byte,
//   green-red, blue-green-red or per component; bias and scale do not apply.
//   An alpha stage compares the alpha inputs for the per-component modes and
//   the stage's colour inputs for the others.
// - Results clamp to 0..255 with clamp set, to -1024..1023 without; they go
//   to the output register, and the last stage's result is the pixel.
// - Rasterised colours and texels enter as round(x 255); a stage without a
//   bound texture reads white. Fog mixes as lerp with f = round(factor 255).
#include "platform/gx/Gx.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Qorv {
namespace Gx {

struct ProgramKey
{
    // Stage count, channel count, alpha compare (functions, op, on), fog type.
    uint64_t muHeader = 0;
    // Four channel controls of 15 bits: enable, ambient and material sources, light mask, diffuse and attenuation.
    uint64_t muChannels = 0;
    // Per stage: colour and alpha inputs and operations, konst selections.
    uint64_t mauStages[kMaxTevStages] = {};
    // Per stage: channel, texture map and coordinate, four bits each.
    uint16_t mauOrders[kMaxTevStages] = {};

    uint32_t NumStages() const { return static_cast<uint32_t>(muHeader & 0x1F); }
    uint64_t Hash() const;
};

bool operator==(const ProgramKey& a, const ProgramKey& b);

// The key of a draw in this state. The fixed form stands for the plain 2D
// helpers (DrawQuad, DrawTriangle): one stage of vertex colour times the
// texture of map 0, unlit, with the state's alpha compare and no fog.
void PackProgramKey(const State& state, ProgramKey& key);
void PackFixedProgramKey(const State& state, ProgramKey& key);

// Programs by key: the 64-bit hash finds a bucket, the whole key decides.
class ProgramCache
{
public:
    static constexpr uint32_t kNone = ~0u;
    uint32_t Find(const ProgramKey& key) const; // the index given at Insert, or kNone
    void Insert(const ProgramKey& key, uint32_t index);
    size_t Size() const { return maKeys.size(); }

private:
    std::unordered_multimap<uint64_t, uint32_t> mBuckets; // hash -> entry in maKeys
    std::vector<ProgramKey> maKeys;
    std::vector<uint32_t> maIndices;
};

// GLSL 3.30 sources for a key. Attributes: 0 position, 1 texture coordinate,
// 2 colour, 3 normal. Uniforms are named in GlPrograms.cpp.
std::string GenerateVertexSource(const ProgramKey& key);
std::string GenerateFragmentSource(const ProgramKey& key);

} // namespace Gx
} // namespace Qorv
