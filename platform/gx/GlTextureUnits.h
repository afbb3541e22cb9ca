#pragma once
// The GL side of texture objects and palettes: loaded palettes by slot, and
// per texture serial a GL texture decoded from the engine's image. A load
// uploads again when the object's serial or version changed or, for colour
// indices, when its palette did; every level the object names is uploaded
// and sampled with its wraps, filters and LOD range. Runs on the GL thread.
#include "platform/gx/GxTexture.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Qorv {
namespace Gx {

class GlScreenPasses;

class GlTextureUnits
{
public:
    GlTextureUnits() = default;
    GlTextureUnits(const GlTextureUnits&) = delete;
    GlTextureUnits& operator=(const GlTextureUnits&) = delete;
    // The GL textures go with the context.
    ~GlTextureUnits() = default;

    // Textures at copy targets sample what the GPU holds for them.
    void SetCopyTargets(const GlScreenPasses* targets) { mpTargets = targets; }
    void LoadTlut(uint32_t slot, const TlutObj& tlut);
    // Binds the texture to GL texture unit `unit`; false (unit left empty)
    // when the image cannot be decoded.
    bool LoadTexObj(uint32_t unit, const TexObj& texture);
    void Release(uint32_t serial);

private:
    // Sizes of the first levels uploaded, so an upload of the same size reuses GL's storage.
    static constexpr uint32_t kKeptLevels = 12;
    struct SEntry
    {
        uint32_t muName;
        uint32_t muVersion;
        uint64_t muPaletteKey;
        bool mbValid;
        uint32_t mauSize[kKeptLevels][2];
    };
    uint64_t _paletteKey(const TexObj& texture) const;
    bool _upload(const TexObj& texture, SEntry& entry);

    TlutObj maTluts[kMaxTlutSlots];
    std::unordered_map<uint32_t, SEntry> mEntries;
    std::vector<uint8_t> mScratch;
    const GlScreenPasses* mpTargets = nullptr;
};

} // namespace Gx
} // namespace Qorv
