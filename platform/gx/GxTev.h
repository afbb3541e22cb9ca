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
#include <vector>

namespace Qorv {
namespace Gx {

struct ProgramKey
{
    // Stage count, channel count, alpha compare (functions, op, on), fog type.
    uint64_t muHeader = 0;
    // Four channel controls of 15 bits: enable, ambient and material sources, light mask, diffuse and attenuation.
    uint64_t muChannels = 0;
    // Per stage: the stage as kept in State (TevStage's bytes, zero-padded).
    uint64_t maaStages[kMaxTevStages][3] = {};
    // Per stage: a hash of its words, kept with them so a key hashes in a few operations.
    uint64_t mauStageHashes[kMaxTevStages] = {};

    uint32_t NumStages() const { return static_cast<uint32_t>(muHeader & 0x1F); }
    uint32_t CountedStages() const { return NumStages() <= kMaxTevStages ? NumStages() : kMaxTevStages; }
    uint64_t Hash() const;
};

bool operator==(const ProgramKey& a, const ProgramKey& b);

// Parts of a key: stage s (bit s), the channels, the header. A backend
// collects the parts its commands change and brings its key up to date before
// a draw, so an unchanged state costs no packing.
constexpr uint32_t kKeyStages = 0xFFFF;
constexpr uint32_t kKeyChannels = 1u << 16;
constexpr uint32_t kKeyHeader = 1u << 17;
constexpr uint32_t kKeyAll = kKeyStages | kKeyChannels | kKeyHeader;
uint32_t ProgramKeyPartsOf(const Command& command); // 0: none
void UpdateProgramKey(const State& state, ProgramKey& key, uint32_t parts);

// The key of a draw in this state. The fixed form stands for the plain 2D
// helpers (DrawQuad, DrawTriangle): one stage of vertex colour times the
// texture of map 0, unlit, with the state's alpha compare and no fog.
void PackProgramKey(const State& state, ProgramKey& key);
void PackFixedProgramKey(const State& state, ProgramKey& key);

// Programs by key: the 64-bit hash finds a slot (open addressing), the whole
// key decides. The cache keeps each key's counted words only, end to end, and
// the index with the slot, so a lookup touches a few cache lines however many
// programs a run builds.
class ProgramCache
{
public:
    static constexpr uint32_t kNone = ~0u;
    // The index given at Insert, or kNone. Inline: it runs once per draw.
    uint32_t Find(const ProgramKey& key) const
    {
        if (maSlots.empty())
            return kNone;
        const uint64_t hash = key.Hash();
        const size_t mask = maSlots.size() - 1;
        for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask)
        {
            const SSlot& slot = maSlots[at];
            if (slot.muIndex == kNone)
                return kNone;
            if (slot.muHash == hash && _matches(&maWords[slot.muWords], key))
                return slot.muIndex;
        }
    }
    void Insert(const ProgramKey& key, uint32_t index);
    size_t Size() const { return muCount; }

private:
    struct SSlot
    {
        uint64_t muHash;
        uint32_t muWords; // where its key starts in maWords
        uint32_t muIndex; // given at Insert; kNone when free
    };
    // Without a branch per word: header, channels, then the counted stages' words.
    static bool _matches(const uint64_t* words, const ProgramKey& key)
    {
        uint64_t differ = (words[0] ^ key.muHeader) | (words[1] ^ key.muChannels);
        words += 2;
        for (uint32_t i = 0, n = key.CountedStages(); i < n; ++i, words += 3)
            differ |=
                (words[0] ^ key.maaStages[i][0]) | (words[1] ^ key.maaStages[i][1]) | (words[2] ^ key.maaStages[i][2]);
        return differ == 0;
    }
    void _place(uint64_t hash, uint32_t words, uint32_t index);

    std::vector<SSlot> maSlots; // a power of two, at most a quarter full
    std::vector<uint64_t> maWords;
    size_t muCount = 0;
};

// GLSL 3.30 sources for a key. Attributes: 0 position, 1 texture coordinate,
// 2 colour, 3 normal. Uniforms are named in GlPrograms.cpp.
std::string GenerateVertexSource(const ProgramKey& key);
std::string GenerateFragmentSource(const ProgramKey& key);

} // namespace Gx
} // namespace Qorv
