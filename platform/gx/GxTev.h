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
#include "platform/gx/GxTexGen.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Qorv {
namespace Gx {

// Texturing words of a key: the source of each generated coordinate, the
// indirect stages and what each TEV stage takes from them, the swap tables
// and each stage's choice of them (PackTexturingKey). All zero is the plain
// form: coordinates from texture coordinate 0, no indirect stage, no swap.
constexpr uint32_t kTexturingWords = 5;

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
    uint64_t mauTexturing[kTexturingWords] = {};

    uint32_t NumStages() const { return static_cast<uint32_t>(muHeader & 0x1F); }
    uint32_t CountedStages() const { return NumStages() <= kMaxTevStages ? NumStages() : kMaxTevStages; }
    inline uint64_t Hash() const;
};

bool operator==(const ProgramKey& a, const ProgramKey& b);

// Parts of a key: stage s (bit s), the channels, the header. A backend
// collects the parts its commands change and brings its key up to date before
// a draw, so an unchanged state costs no packing.
constexpr uint32_t kKeyStages = 0xFFFF;
constexpr uint32_t kKeyChannels = 1u << 16;
constexpr uint32_t kKeyHeader = 1u << 17;
constexpr uint32_t kKeyAll = kKeyStages | kKeyChannels | kKeyHeader;
constexpr uint32_t kKeyTexturing = 1u << 18; // set by whoever writes mauTexturing, never by a command

// The texturing words of a state: numTevStages limits the per-stage parts so
// a stage left over from an earlier draw makes no program of its own.
void PackTexturingKey(const IndirectState& state, uint32_t numTevStages, uint64_t words[kTexturingWords]);
uint32_t ProgramKeyPartsOf(const Command& command);                               // 0: none
void UpdateProgramKeyHeader(const State& state, ProgramKey& key, uint32_t parts); // the header and channels only

// The words are built in registers and stored whole: reading back words just
// written in pieces would stall on store forwarding. Inline with
// UpdateProgramKey and Hash: all three run once per draw.
inline void ReadProgramKeyStage(const TevStage& stage, uint64_t words[3])
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&stage);
    static_assert(sizeof(TevStage) == 23, "the last word takes the seven bytes from 16");
    std::memcpy(&words[0], bytes, 8);
    std::memcpy(&words[1], bytes + 8, 8);
    std::memcpy(&words[2], bytes + 15, 8); // bytes 15 to 22; byte 15 shifted out below
    words[2] >>= 8;
}

inline void SetProgramKeyStage(ProgramKey& key, uint32_t index, uint64_t w0, uint64_t w1, uint64_t w2)
{
    uint64_t* words = key.maaStages[index];
    words[0] = w0;
    words[1] = w1;
    words[2] = w2;
    key.mauStageHashes[index] =
        (w0 * 0x9E3779B97F4A7C15ull) ^ (w1 * 0xC2B2AE3D27D4EB4Full) ^ ((w2 + index) * 0x165667B19E3779F9ull);
}

inline void PackProgramKeyStage(const TevStage& stage, uint32_t index, ProgramKey& key)
{
    uint64_t w[3];
    ReadProgramKeyStage(stage, w);
    SetProgramKeyStage(key, index, w[0], w[1], w[2]);
}

inline void UpdateProgramKey(const State& state, ProgramKey& key, uint32_t parts)
{
    if (parts & (kKeyHeader | kKeyChannels))
        UpdateProgramKeyHeader(state, key, parts);
    // Every stage is kept up to date, counted or not, so a later count finds it current.
    for (uint32_t stages = parts & kKeyStages; stages != 0; stages &= stages - 1)
    {
        const uint32_t i = static_cast<uint32_t>(__builtin_ctz(stages));
        PackProgramKeyStage(state.maTev[i], i, key);
    }
}

inline uint64_t ProgramKey::Hash() const
{
    uint64_t h = (muHeader * 0x9E3779B97F4A7C15ull) ^ (muChannels * 0xC2B2AE3D27D4EB4Full);
    for (uint32_t i = 0; i < kTexturingWords; ++i)
    {
        h ^= (mauTexturing[i] + i + 1) * 0xD6E8FEB86659FD93ull;
        h = h << 17 | h >> 47;
    }
    for (uint32_t i = 0, n = CountedStages(); i < n; ++i)
        h ^= mauStageHashes[i];
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// The key of a draw in this state. The fixed form stands for the plain 2D
// helpers (DrawQuad, DrawTriangle): one stage of vertex colour times the
// texture of map 0, unlit, with the state's alpha compare and no fog.
void PackProgramKey(const State& state, ProgramKey& key);
void PackFixedProgramKey(const State& state, ProgramKey& key);

// A backend's key with the index of its program (kNone: not known yet). Kept
// by ProgramCache::Select, which also remembers a transition it could not
// follow until Insert gives its program. The key's words are always current;
// its stage hashes are brought up to date only when the cache needs them.
struct ProgramCursor
{
    ProgramKey mKey;
    uint32_t muIndex = ~0u;
    uint32_t muMissFrom = ~0u;  // a transition to record at Insert: from this program,
    uint32_t muMissStage = 0;   // this stage changed alone
    uint32_t muStaleHashes = 0; // stages whose hash waits for a lookup by the whole key

    // For a draw that does not look its program up: the key is brought up to
    // date and its program is no longer known.
    void Update(const State& state, uint32_t parts)
    {
        UpdateProgramKey(state, mKey, parts);
        muStaleHashes &= ~parts;
        if (parts != 0)
        {
            muIndex = ~0u;
            muMissFrom = ~0u;
        }
    }
};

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

    // Brings the cursor's key up to date with the parts of the state given
    // (as UpdateProgramKey) and finds its program, or kNone; then Insert the
    // cursor's key. A draw whose stages return to bytes seen before from the
    // same program follows a remembered transition: no hash of the whole key,
    // no comparison of it. Once per draw, so inline.
    __attribute__((always_inline)) uint32_t Select(const State& state, uint32_t parts, ProgramCursor& cursor)
    {
        ProgramKey& key = cursor.mKey;
        uint32_t index = cursor.muIndex;
        if (parts & (kKeyHeader | kKeyChannels))
            UpdateProgramKeyHeader(state, key, parts);
        if (parts & (kKeyHeader | kKeyChannels | kKeyTexturing))
            index = kNone;
        uint32_t missFrom = kNone, missStage = 0;
        const uint32_t counted = key.CountedStages();
        for (uint32_t stages = parts & kKeyStages; stages != 0; stages &= stages - 1)
        {
            const auto i = static_cast<uint32_t>(__builtin_ctz(stages));
            uint64_t w[3];
            ReadProgramKeyStage(state.maTev[i], w);
            const uint64_t* words = key.maaStages[i];
            if (((w[0] ^ words[0]) | (w[1] ^ words[1]) | (w[2] ^ words[2])) == 0)
                continue;
            key.maaStages[i][0] = w[0];
            key.maaStages[i][1] = w[1];
            key.maaStages[i][2] = w[2];
            cursor.muStaleHashes |= 1u << i;
            if (i >= counted)
                continue; // the program does not depend on it
            missFrom = kNone;
            if (index == kNone)
                continue;
            const uint64_t tagged = w[2] | uint64_t(i) << 56;
            const STransition& t = maTransitions[_transitionAt(w[0], w[1], tagged)];
            const bool same = ((t.mauWords[0] ^ w[0]) | (t.mauWords[1] ^ w[1]) | (t.mauWords[2] ^ tagged)) == 0;
            if (same && t.mauFrom[0] == index)
                index = t.mauTo[0];
            else if (same && t.mauFrom[1] == index)
                index = t.mauTo[1];
            else
            {
                missFrom = index;
                missStage = i;
                index = kNone;
            }
        }
        if (index == kNone)
            return _selectByKey(cursor, missFrom, missStage);
        cursor.muIndex = index;
        return index;
    }
    // Inserts the cursor's key, found missing by Select.
    void Insert(ProgramCursor& cursor, uint32_t index);

private:
    // One counted stage changed to these words (the stage number in the top
    // byte of the last): from either program, the next. The slot is found by
    // the words alone, so a run of draws does not wait on each other's
    // lookups.
    struct alignas(64) STransition
    {
        uint64_t mauWords[3] = {0, 0, ~0ull};
        uint32_t mauFrom[2] = {kNone, kNone};
        uint32_t mauTo[2] = {kNone, kNone};
    };
    static constexpr uint32_t kTransitionBits = 8;
    static size_t _transitionAt(uint64_t w0, uint64_t w1, uint64_t tagged)
    {
        const uint64_t h = w0 ^ (w1 << 21 | w1 >> 43) ^ (tagged << 42 | tagged >> 22);
        return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - kTransitionBits));
    }
    static void _refreshHashes(ProgramCursor& cursor)
    {
        for (uint32_t stages = cursor.muStaleHashes; stages != 0; stages &= stages - 1)
        {
            const auto i = static_cast<uint32_t>(__builtin_ctz(stages));
            const uint64_t* w = cursor.mKey.maaStages[i];
            SetProgramKeyStage(cursor.mKey, i, w[0], w[1], w[2]);
        }
        cursor.muStaleHashes = 0;
    }
    uint32_t _selectByKey(ProgramCursor& cursor, uint32_t missFrom, uint32_t missStage);
    void _remember(const ProgramKey& key, uint32_t stage, uint32_t from, uint32_t to);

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
        for (uint32_t i = 0; i < kTexturingWords; ++i)
            differ |= words[i] ^ key.mauTexturing[i];
        words += kTexturingWords;
        for (uint32_t i = 0, n = key.CountedStages(); i < n; ++i, words += 3)
            differ |=
                (words[0] ^ key.maaStages[i][0]) | (words[1] ^ key.maaStages[i][1]) | (words[2] ^ key.maaStages[i][2]);
        return differ == 0;
    }
    void _place(uint64_t hash, uint32_t words, uint32_t index);

    std::vector<SSlot> maSlots; // a power of two, at most a quarter full
    std::vector<uint64_t> maWords;
    size_t muCount = 0;
    std::vector<STransition> maTransitions = std::vector<STransition>(size_t(1) << kTransitionBits);
};

// GLSL 3.30 sources for a key. Attributes: 0 position, 1 texture coordinate,
// 2 colour, 3 normal. Uniforms are named in GlPrograms.cpp.
std::string GenerateVertexSource(const ProgramKey& key);
std::string GenerateFragmentSource(const ProgramKey& key);

} // namespace Gx
} // namespace Qorv
