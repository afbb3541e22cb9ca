#pragma once
// Owns every sprite: 128 fixed slots, each large enough for the largest kind,
// and the active list in drawing order. Sprites are built in place from a
// component's parameters by the factory of their kind (billboard, glare,
// decal, streak); a type without one (lightning among them) makes nothing.
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/core/containers/GrowableArrayContiguous.h"
#include "engine/core/memory/Memory.h"
#include "engine/effects/SpriteEffect.h"

namespace Qorv {

struct SfxParams;
struct SpriteParams;

class SpriteManager
{
public:
    static constexpr uint32_t kMaxSprites = 128;
    static constexpr size_t kSlotSize = 640; // the streak is the largest kind
    static constexpr uint32_t kKinds = 5;

    // A kind's constructor in a slot of kSlotSize bytes, and the settings of
    // its own taken from the parameters once the common ones are in place.
    struct SKind
    {
        SpriteEffect* (*mpCreate)(void* slot) = nullptr;
        void (*mpConfigure)(SpriteEffect& sprite, const SpriteParams& params) = nullptr;
    };

    // The kind of a sprite class that fits a slot.
    template <typename T>
    static SKind KindOf(void (*configure)(SpriteEffect&, const SpriteParams&) = nullptr)
    {
        static_assert(sizeof(T) <= kSlotSize && alignof(T) <= 16, "a sprite kind must fit a slot");
        SKind kind;
        kind.mpCreate = [](void* slot) -> SpriteEffect* { return new (slot) T(); };
        kind.mpConfigure = configure;
        return kind;
    }

    QORV_TOKEN_NEW(&Memory::NewToken)

    static SpriteManager* CreateInstance(); // a second call does nothing
    static SpriteManager* GetInstance() { return spInstance; }
    static void DestroyInstance();
    static void RegisterKind(uint8_t type, const SKind& kind);
    // The kind the manager makes for a sprite type; empty for lightning.
    static SKind BuiltInKind(uint8_t type);

    SpriteEffect* AddSprite(const SfxParams& sfx, const SpriteParams& sprite);
    void RemoveSprite(SpriteEffect* sprite);
    bool DoesExist(const SpriteEffect* sprite) const { return _find(sprite) >= 0; }
    // Updates from the last sprite to the first; true when one ended.
    bool Update(float dt);
    void Render(Camera* camera, Frustum* frustum);
    // Sprites of a non-zero instance group are updated but not drawn.
    void DrawInstancedSprites(Camera*) {}

    uint32_t GetActiveCount() const { return static_cast<uint32_t>(mActive.GetCount()); }
    uint32_t GetFreeCount() const { return muFreeCount; }
    SpriteEffect* GetSprite(uint32_t i) const { return mActive[static_cast<int32_t>(i)]; }
    void SetEnabled(bool on) { mbEnabled = on; }

private:
    SpriteManager();
    ~SpriteManager();
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;

    int32_t _find(const SpriteEffect* sprite) const;
    void _erase(int32_t at);

    GrowableArrayContiguous<SpriteEffect*> mActive;
    unsigned char* mpPool = nullptr;
    uint16_t mauFree[kMaxSprites];
    uint32_t muFreeCount = 0;
    bool mbEnabled = true;

    static SpriteManager* spInstance;
    static SKind saKinds[kKinds];
};

} // namespace Qorv
