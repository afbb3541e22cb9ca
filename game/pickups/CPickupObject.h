#pragma once
// The game's collectibles (DNA, ammunition for four weapons, energy cells,
// datacores): a framework pickup that takes its type and value from its
// archetype when it initialises; ammunition registers with the level's
// ammunition manager, which hides it during cutscenes. A local avatar that
// touches it is asked whether it can take it; one that can is granted it by
// the pickup manager and applies it itself, then accepts it (AcceptPickup),
// which shows the type's text in that player's item-acquired window for a
// second. One that cannot yet stays the pending toucher and is asked again
// each tick until it leaves. Energy cells register with the inventory in the
// order the level initialises them: the n-th owns bit n of the map's saved
// word, and one collected earlier stays out of the world.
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

    // The physics layers of every pickup's bodies: the player detection one and the dynamic one.
    static constexpr unsigned int kPlayerDetectLayer = 15;
    static constexpr unsigned int kDynamicLayer = 27;
    static constexpr const char* kItemAcquiredWindow = "TextWindow_ItemAcquired";
    static constexpr float kItemAcquiredSeconds = 1.0f;

    // String-table tags of the HUD text by type; null for a type that shows none.
    static constexpr const char* mspsz_STRINGTABLE_DNA = "PICKUP_DNA";
    static constexpr const char* mspsz_STRINGTABLE_DISINTEGRATOR_AMMO = "PICKUP_DISINTEGRATOR_AMMO";
    static constexpr const char* mspsz_STRINGTABLE_ION_MINE_AMMO = "PICKUP_ION_MINE_AMMO";
    static constexpr const char* mspsz_STRINGTABLE_SHRINK_RAY_AMMO = "PICKUP_SHRINK_RAY_AMMO";
    static constexpr const char* mspsz_STRINGTABLE_ZOMBIE_GUN_AMMO = "PICKUP_ZOMBIE_GUN_AMMO";
    static constexpr const char* mspsz_STRINGTABLE_ENERGY_CELL = "PICKUP_ENERGY_CELL";
    static constexpr const char* mspsz_STRINGTABLE_DATACORE = "PICKUP_DATACORE";
    static const char* const maspszPickupTypeToString[kNumPickupTypes];
    // The tag of a type; null for type 1, none, or any type past the table.
    static const char* GetPickupTypeTag(int type);
    // The player's item-acquired window shows the type's text for a second;
    // nothing for a type without text or a player without the window.
    static void ShowItemAcquired(int playerId, int type);

    QORV_PLACEABLE_CLASS(CPickupObject)
    // An energy cell leaves the inventory's registration with it.
    ~CPickupObject() override;

    // A new level numbers its energy cells from 0 again.
    static void FlushLevel();
    // The bit the next energy cell initialised takes (0 once a level holds 64), and its slot.
    static uint64_t GetNextEnergyCellBit() { return sullEnergyCellBit; }
    static unsigned int GetNextEnergyCellIndex() { return suEnergyCellIndex; }

    EPickupObjectType GetPickupType() const { return meType; }
    int32_t GetPickupValue() const { return miValue; }
    // From "Respawn Time": whether the pickup respawns and after how many milliseconds.
    bool GetRespawns() const { return mbRespawns; }
    uint32_t GetRespawnTime() const { return muRespawnTime; }
    // The inventory slot of an energy cell; -1 for other pickups and for cells past the 64th.
    int GetEnergyCellSlot() const { return miEnergyCellSlot; }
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
    // Fails for an archetype that is no pickup object archetype.
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    // Forgets the avatar that could not take the pickup.
    void _clearPendingToucher() { muPendingToucher = 0; }
    // Whole milliseconds; negative, NaN or huge times (bad data) give 0 and the longest.
    static uint32_t _secondsToMilliseconds(float seconds);

private:
    void _registerEnergyCell();

    EPickupObjectType meType = kPickupNone;
    int32_t miValue = 0;
    uint32_t muRespawnTime = 0; // milliseconds
    bool mbRespawns = false;
    uint32_t muPendingToucher = 0; // the avatar's handle: it may go before it leaves
    int miEnergyCellSlot = -1;

    static uint64_t sullEnergyCellBit;
    static unsigned int suEnergyCellIndex;
};
