#pragma once
// A placed sprite sheet: its metrics text and up to sixteen textures of the
// stream become a bank of the sprite-bank registry under the object's name,
// freed when the object goes. The assets are read into one table shared by
// all sprite-bank objects and consumed by the post step of the object just
// read, so an object that leaves one out inherits the previous object's.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace Qorv {
class Raster;
class SpriteBank;
class Texture;
} // namespace Qorv

class CSpriteBank : public CNamedObject
{
public:
    static constexpr unsigned kMaxTextures = 16;
    static constexpr uint32_t kNoBank = 0xFFFFFFFFu;

    // The shared asset table: the metrics text, then the sixteen textures.
    struct SAssets
    {
        const char* mpMetrics = nullptr;
        Qorv::Raster* mapTextures[kMaxTextures] = {};
    };
    static SAssets sAssets;
    // The staged table points into the assets of the stream being read; once
    // those are freed (a full level flush) a later record must not inherit it.
    static void ForgetStagedAssets() { sAssets = SAssets(); }

    CSpriteBank() = default;
    ~CSpriteBank() override;

    QORV_PLACEABLE_CLASS(CSpriteBank)
    QORV_CLASS_PROPERTY_LIST(CSpriteBank)

    Qorv::SpriteBank* GetBank() const { return mpBank; }
    // The bank of an object an instance property resolved to; null for
    // anything that is not a sprite-bank object.
    static Qorv::SpriteBank* BankOf(void* object);
    uint32_t GetBankId() const { return muBankId; }
    unsigned GetTextureCount() const { return muTextureCount; }
    Qorv::Texture* GetTexture(unsigned i) const { return i < muTextureCount ? mapTextures[i] : nullptr; }

protected:
    uint32_t _onPostStuff() override;

private:
    Qorv::SpriteBank* mpBank = nullptr;
    uint32_t muBankId = kNoBank;
    uint32_t muTextureCount = 0;
    Qorv::Texture* mapTextures[kMaxTextures] = {};
};
