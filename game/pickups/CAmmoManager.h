#pragma once
// The level's ammunition drops: which pickup an object drops when the alien
// extracts ammunition from it (a weighted draw that favours the emptier
// weapons), how many an object of an ejection class drops, and the throw of
// ammunition and brain pickups. It keeps the live ammunition pickups to hide
// them during cutscenes. One per level, placed; the last one constructed is
// the instance. Main thread only.
#include <cstdint>

#include "engine/core/containers/GrowableArrayContiguous.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/pickups/CPickupObject.h"

class CGameOidZeth;
class CPickupObjectArchetype;

class CAmmoManager : public CNamedObject, public CGameObjectListener
{
public:
    static constexpr int kNumWeapons = 7;
    // The alien's weapon slots that the weights name (the alien's own
    // numbering: its class checks that they agree).
    static constexpr int kSlotDisintegrator = 1;
    static constexpr int kSlotIonMine = 3;
    static constexpr int kSlotShrinkRay = 4;
    static constexpr int kSlotZombieGun = 5;
    static constexpr int kNumWeightLevels = 4;
    static constexpr int kNumEjectionTypes = 4;
    static constexpr int kNumEjectionLevels = 3;

    // The prop's ammunition ejection class; -1 drops nothing.
    enum EAmmoEjectionType : int32_t
    {
        kEjectNone = -1,
        kEjectLight = 0,
        kEjectMedium = 1,
        kEjectHeavy = 2,
        kEjectSpecial = 3,
    };

    CAmmoManager();
    QORV_PLACEABLE_CLASS(CAmmoManager)
    QORV_CLASS_PROPERTY_LIST(CAmmoManager)
    ~CAmmoManager() override;

    static CAmmoManager* Instance() { return spInstance; }

    // The on-foot weapon the pickup type refills, or -1 (also for types outside the table).
    int GetWeaponTypeFromAmmoType(CPickupObject::EPickupObjectType type) const;
    // The archetype of the pickup to drop for the alien at a level (0-3, higher counts as 3):
    // the first linked archetype refilling the drawn weapon, the last when none does; null
    // with none linked.
    CPickupObjectArchetype* RequestAmmo(CGameOidZeth* zeth, unsigned int level);
    // Levels above 2 count as 2; 0 for -1 and other types outside the table.
    unsigned int GetNumToEject(EAmmoEjectionType type, unsigned int level) const;
    // The dynamic body's height (a sphere's radius) of the first linked archetype whose
    // pickup type number equals the ejection type number, else of the last; 0 without one.
    float GetCollisionHeight(EAmmoEjectionType type) const;
    void EjectPickupFromArchetype(CPickupObjectArchetype* archetype, const Qorv::Vector3& pos, float yaw, bool ammo);
    // With a random yaw.
    void EjectPickup(CPickupObject* pickup, const Qorv::Vector3& pos, bool ammo);
    // Simulated, thrown at the ammunition (or brain) launch velocity turned by yaw about Y,
    // placed at pos, managed and enabled.
    void EjectPickup(CPickupObject* pickup, const Qorv::Vector3& pos, float yaw, bool ammo);
    void AddPickupObject(CPickupObject* pickup);
    void OnGameObjectDestroyed(CGameObject* object) override;
    void BeginCutscene();
    void EndCutscene();

    uint32_t GetWeight(int weapon, int level) const { return muaWeights[weapon][level]; }
    const Qorv::Vector3& GetAmmoLaunchVelocity() const { return mAmmoVelocity; }
    const Qorv::Vector3& GetBrainLaunchVelocity() const { return mBrainVelocity; }
    // In attachment order.
    const Qorv::GrowableArrayContiguous<CPickupObjectArchetype*>& GetArchetypes() const { return mArchetypes; }
    // In registration order.
    const Qorv::GrowableArrayContiguous<CPickupObject*>& GetLivePickups() const { return mLivePickups; }

    // Level data, in the order the property list declares it.
    int32_t maiShrinkRayWeight[kNumWeightLevels] = {};                  // "Shrink Ray Weight Base", "... 1" to "... 3"
    int32_t maiIonMineWeight[kNumWeightLevels] = {};                    // "Ion Mine Weight ..."
    int32_t maiZombieGunWeight[kNumWeightLevels] = {};                  // "Zombie Gun Weight ..."
    int32_t miDisintegratorMinEmptyPercent = 0;                         // "Disintegrator Min Empty Clip Percent"
    int32_t maiEjectCounts[kNumEjectionTypes][kNumEjectionLevels] = {}; // "Light/Medium/Heavy/Special Ammo Eject ..."
    float mfAmmoEjectionAngle = 0.0f;                                   // "Ammo Ejection Angle from Ground (Deg)"
    float mfAmmoEjectionSpeed = 0.0f;                                   // "Ammo Ejection Speed"
    float mfBrainEjectionAngle = 0.0f;                                  // "Brain Ejection Angle from Ground (Deg)"
    float mfBrainEjectionSpeed = 0.0f;                                  // "Brain Ejection Speed"

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;

private:
    int32_t maiAmmoTypeToWeapon[CPickupObject::kNumPickupTypes] = {};
    uint32_t muaWeights[kNumWeapons][kNumWeightLevels] = {};
    Qorv::Vector3 mAmmoVelocity;
    Qorv::Vector3 mBrainVelocity;
    // From the game objects' token: a level that is never flushed (the program
    // ends) leaves no host memory behind.
    Qorv::GrowableArrayContiguous<CPickupObjectArchetype*> mArchetypes;
    Qorv::GrowableArrayContiguous<CPickupObject*> mLivePickups;

    static CAmmoManager* spInstance;
};
