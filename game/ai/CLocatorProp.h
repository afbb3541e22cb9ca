#pragma once
// A placed marker that spawns its archetype's prop when a local player comes
// near and despawns it when every player has gone away. Whether it exists at
// all in a play of the level is rolled once, at initialisation, from the
// network generator so that both machines of a session agree. A prop that
// the game destroys (rather than the locator despawning it) ends the locator.
//
// "Prop Name" and the three BOOLs are read into class-wide scratch values: a
// locator whose list lacks one takes the value the previous locator read.
#include <cstdint>

#include "engine/core/containers/ListNode.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CLocator.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}
class CBasePropArchetype;
class CGameOidProp;

class CLocatorProp : public CLocator, public CGameObjectListener
{
public:
    enum : uint8_t
    {
        kFlagForceInitSpawn = 0x80,
        kFlagDespawning = 0x40,
        kFlagSpawnBlocked = 0x20,
        kFlagKeepScriptReferable = 0x10,
        kFlagInSpawnedList = 0x08,
        kFlagPreservePosRot = 0x04,
    };
    static constexpr uint32_t kNameSize = 32;
    static constexpr uint32_t kMaxPlayers = 8;

    CLocatorProp();
    QORV_PLACEABLE_CLASS(CLocatorProp)
    ~CLocatorProp() override;
    QORV_CLASS_PROPERTY_LIST(CLocatorProp)

    // The per-tick decision; the manager calls it.
    void Update();
    // Asks for near or far for the player at the end of this update; true
    // when that changes the player's current state.
    bool SetPlayerProximity(int player, bool near);
    void OnGameObjectDestroyed(CGameObject* object) override;

    CGameOidProp* GetSpawned() const { return mpSpawned; }
    CBasePropArchetype* GetArchetype() const { return mpArchetype; }
    uint8_t GetFlags() const { return muFlags; }
    uint8_t GetNearMask() const { return muNearMask; }
    float GetChance() const { return mfChance; }
    const char* GetPropName() const { return macPropName[0] ? macPropName : nullptr; }
    const Qorv::Vector3& GetScale() const { return mScale; }
    // Squared horizontal spawn distance for the player (0 when there is none).
    float GetSpawnDistanceSqr(int player) const;

    static uint32_t suNumNonForceSpawnedProps;
    static uint32_t suNumForceSpawn;
    static uint32_t suSpawnCounter;
    static uint32_t suNumPlaced;  // read from level data since the manager last reported
    static uint32_t suNumSpawned; // props of locators alive

    struct SScratch
    {
        char macPropName[kNameSize] = {};
        bool mbForceInitSpawn = false;
        bool mbKeepScriptReferable = false;
        bool mbPreservePosRot = false;
    };
    static SScratch sScratch;

    Qorv::ListNode mUnspawnedNode;
    Qorv::ListNode mSpawnedNode;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override; // fails without an archetype
    uint32_t _onInit() override; // fails when the chance roll does
    void _onEnable() override;
    void _onDisable() override;

    void _updatePlayerProximity();
    bool _allPlayersAreNear() const;
    bool _spawn();
    void _despawn();

private:
    void _takeOverPropPlacement();

    char macPropName[kNameSize] = {};                  // empty: none
    CBasePropArchetype* mpArchetype = nullptr;         // "Prop Archetype Name"
    [[maybe_unused]] void* mpNavigationMesh = nullptr; // " Navigation Mesh": read through the property list, unused
    CGameOidProp* mpSpawned = nullptr;
    float mfChance = 0.0f; // " Chance to Appear"
    uint8_t muNearMask = 0;
    uint8_t muSetNearMask = 0;
    uint8_t muSetFarMask = 0;
    uint8_t muFlags = 0;
    Qorv::Vector3 mScale{1.0f, 1.0f, 1.0f};
};
