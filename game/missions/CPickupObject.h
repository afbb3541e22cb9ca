#pragma once
// The game's collectibles (DNA, ammunition for four weapons, energy cells,
// datacores): a framework pickup that takes its type and value from its
// archetype when it initialises; ammunition registers with the level's
// ammunition manager, which hides it during cutscenes. A local avatar that
// touches it is asked whether it can take it; one that can is granted it by
// the pickup manager and applies it itself, then accepts it (AcceptPickup).
// One that cannot yet stays the pending toucher and is asked again each tick
// until it leaves. The item-acquired HUD text is not shown yet.
#include <cstdint>

#include "engine/core/system/CallTrace.h"
#include "framework/prop/CBasePickup.h"

class CGameOidLocalAvatar;

class CPickupObject : public CBasePickup
{
public:
    enum EPickupObjectType : int32_t
    {
        kPickupNone = -1,
        kPickupDNA = 0,
        kPickupNoEffect = 1,
        kPickupDisintegratorAmmo = 2,
        kPickupIonMineAmmo = 3,
        kPickupShrinkRayAmmo = 4,
        kPickupZombieGunAmmo = 5,
        kPickupEnergyCell = 6,
        kPickupDataCore = 7,
        kNumPickupTypes = 8,
    };

    QORV_PLACEABLE_CLASS(CPickupObject)
    ~CPickupObject() override;

    static void FlushLevel() { Qorv::CallTrace::Record("CPickupObject::FlushLevel"); }

    EPickupObjectType GetPickupType() const { return meType; }
    int32_t GetPickupValue() const { return miValue; }
    // The avatar that takes the pickup calls it: the pickup leaves the world,
    // the framework's award runs and "GBL_OnPickupObtained" hears of it.
    void AcceptPickup(int playerId);
    // The avatar that touched the pickup without being able to take it; null when none.
    CGameOidLocalAvatar* GetPendingToucher() const;

    void PreCollideUpdate(float dt) override;
    void BodyEnter(CRigidBodyOwner* other) override;
    void BodyLeave(CRigidBodyOwner* other) override;
    // The pickup stays in the world until it is granted.
    void OnPickupRequested() override {}
    uint32_t GetPlayerId(CRigidBodyOwner* other) const override;
    void OnPickup(int player, bool isLocal) override;

protected:
    uint32_t _onInit() override;

private:
    EPickupObjectType meType = kPickupNone;
    int32_t miValue = 0;
    uint32_t muPendingToucher = 0; // the avatar's handle: it may go before it leaves
};
