#pragma once
// The visible answer to a hit on a shielded prop: one or two meshes that stay
// hidden until the prop is hit, then show at the prop (on a bone of its mesh
// or at an offset from it) and fade out within half a second. The shield
// absorbs nothing. Time stamps are game-timer milliseconds compared by
// unsigned difference.
#include <cstdint>

#include "engine/core/memory/Memory.h"
#include "game/props/SPropShieldParams.h"

class CMesh;

class CShield
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr uint32_t kFlashDurationMs = 500;

    CShield();
    ~CShield();
    CShield(const CShield&) = delete;
    CShield& operator=(const CShield&) = delete;

    // Makes and enables a mesh for each visual archetype that is set; an
    // archetype that makes no mesh leaves its place empty.
    void Init(const SPropShieldParams& params);
    // Places and fades the meshes at the owner's mesh (dt is not used).
    void Update(float dt, const CMesh* ownerMesh);
    // The prop was hit: the flash starts again at full alpha.
    void TakeDamage();

    CMesh* GetMesh(int index) const { return index == 0 || index == 1 ? mapMeshes[index] : nullptr; }
    uint32_t GetLastHitTime() const { return muLastHitTime; }

private:
    CMesh* mapMeshes[2] = {nullptr, nullptr}; // owned
    const SPropShieldParams* mpParams = nullptr;
    uint32_t muLastHitTime = 0;
    uint32_t muFlashDuration = kFlashDurationMs;
};
