/*
 * Turns a level's ammunition settings into weapon weights, a pickup-to-weapon table and launch
 * velocities, then throws pickups and tracks the live ones. The property list maps named level
 * data onto the fields; _onPostStuff derives the weights from them, _onLink collects the attached
 * archetypes, and _onInit fills the table and velocities that later queries and throws read. A
 * throw starts from an archetype or a finished pickup and ends in the yaw overload of EjectPickup.
 * Tracking is separate: AddPickupObject lists a pickup and listens for its destruction, so the
 * cutscene calls touch only objects that still exist.
 */
#include "game/pickups/CAmmoManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "engine/core/math/VectorMath.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/state/GameRandom.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAmmoManager, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CAmmoManager)

CAmmoManager* CAmmoManager::spInstance = nullptr;

namespace {

constexpr float kAmmoPi = 3.14159265f;
constexpr float kAmmoTwoPi = 6.283185f;

// Degrees to radians, wrapped once into [-pi, pi].
float ammoEjectionRadians(float degrees)
{
    // One wrap is enough for angles within a turn and a half either way: 270 degrees is 4.712,
    // above pi, and becomes -1.571. Larger angles stay outside the range, but the sine and cosine
    // taken of them are the same.
    float radians = degrees * 0.01745329f;
    if (radians > kAmmoPi)
        radians -= kAmmoTwoPi;
    else if (radians < -kAmmoPi)
        radians += kAmmoTwoPi;
    return radians;
}

// Builds the throw in the X-Y plane, with Y up; EjectPickup turns it to its heading later. 30
// degrees at speed 10 gives about (8.66, 5, 0).
Qorv::Vector3 ammoLaunchVelocity(float degrees, float speed)
{
    const float angle = ammoEjectionRadians(degrees);
    return Qorv::Vector3(speed * std::cos(angle), speed * std::sin(angle), 0.0f);
}

} // namespace

CAmmoManager::CAmmoManager()
{
    mArchetypes.Init(&CGameObject::sMemToken, Qorv::Memory::kDefaultAlignment, 0, 0, Qorv::kGrowDouble, 0);
    mLivePickups.Init(&CGameObject::sMemToken, Qorv::Memory::kDefaultAlignment, 0, 0, Qorv::kGrowDouble, 0);
    // The header zero-fills this table, and 0 would read as a weapon slot, so each entry is set to
    // -1 for "refills nothing".
    for (int32_t& weapon : maiAmmoTypeToWeapon)
        weapon = -1;
    spInstance = this;
}

CAmmoManager::~CAmmoManager()
{
    // Pickups can outlive the manager; one still holding it as a listener would call into a
    // destroyed object.
    for (int32_t i = 0; i < mLivePickups.GetCount(); ++i)
        mLivePickups[i]->RemoveListener(this);
    mLivePickups.Clear();
    // A newer manager may already have taken the instance pointer, and destroying an older one
    // must not clear it.
    if (spInstance == this)
        spInstance = nullptr;
}

uint32_t CAmmoManager::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Slots without a row below keep weight 0, so they add nothing to the sum taken for the
    // disintegrator.
    for (auto& row : muaWeights)
        for (uint32_t& weight : row)
            weight = 0;
    // Pairs each weapon slot with its level data. The disintegrator has no row because its weight
    // is derived from the others.
    const struct
    {
        int weapon;
        const int32_t* weights;
        const char* label;
    } rows[] = {
        {kSlotShrinkRay, maiShrinkRayWeight, "Shrink Ray"},
        {kSlotIonMine, maiIonMineWeight, "Ion Mine"},
        {kSlotZombieGun, maiZombieGunWeight, "Zombie Gun"},
    };
    for (const auto& row : rows)
        for (int level = 0; level < kNumWeightLevels; ++level)
        {
            if (row.weights[level] < 0)
                Qorv::Log::Warning("CAmmoManager", "\"%s\": %s weight %d at level %d counts as 0", GetName(), row.label,
                                   row.weights[level], level);
            // Clamped before the cast: a weight of -5 would otherwise turn into a huge unsigned
            // number and swamp the rest.
            muaWeights[row.weapon][level] = static_cast<uint32_t>(std::max(row.weights[level], 0));
        }
    // The disintegrator takes what the others leave of 100; never less than nothing.
    for (int level = 0; level < kNumWeightLevels; ++level)
    {
        uint32_t others = 0;
        for (int weapon = 0; weapon < kNumWeapons; ++weapon)
            if (weapon != kSlotDisintegrator)
                others += muaWeights[weapon][level];
        if (others > 100)
            Qorv::Log::Warning("CAmmoManager",
                               "\"%s\": the weights at level %d add up to %u, above 100: the "
                               "disintegrator's weight there is 0",
                               GetName(), level, others);
        // Weights of 20, 30 and 10 leave the disintegrator 40. With 50, 40 and 30 the sum is 120,
        // and the unsigned subtraction would wrap around, so the result is forced to 0.
        muaWeights[kSlotDisintegrator][level] = others > 100 ? 0 : 100 - others;
    }
    return 0;
}

// Rebuilds the archetype list from the objects attached to this one. The order matters to
// GetCollisionHeight, which takes the first match and falls back to the last entry.
uint32_t CAmmoManager::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // Emptied before the early return below, so linking again with nothing attached leaves no old
    // archetypes behind.
    mArchetypes.Clear();
    const int count = CGameObject::GetAttachedCount(GetUniqueID());
    if (count <= 0)
        return 0;
    std::vector<void*> attached(static_cast<size_t>(count), nullptr);
    // Only the number of entries actually returned is walked, which may differ from the count
    // asked for earlier.
    const int got = CGameObject::GetAttachedList(GetUniqueID(), attached.data(), count);
    for (int i = 0; i < got; ++i)
    {
        auto* object = static_cast<CGameObject*>(attached[static_cast<size_t>(i)]);
        // The type is checked at run time because any kind of object may be attached; a null entry
        // ends up in the same warning as a wrong type.
        auto* archetype =
            object ? static_cast<CPickupObjectArchetype*>(object->GetAs(&CPickupObjectArchetype::s_ClassInfo))
                   : nullptr;
        if (archetype && !mArchetypes.PushBack(archetype))
            Qorv::Log::Warning("CAmmoManager", "\"%s\": no memory for pickup archetype %d; skipped", GetName(), i);
        else if (!archetype)
            Qorv::Log::Warning("CAmmoManager", "\"%s\": an attached object is no pickup archetype; skipped", GetName());
    }
    return 0;
}

uint32_t CAmmoManager::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // Pickup types not assigned below stay at -1, which GetWeaponTypeFromAmmoType hands back as
    // "no weapon".
    for (int32_t& weapon : maiAmmoTypeToWeapon)
        weapon = -1;
    maiAmmoTypeToWeapon[CPickupObject::kPickupDisintegratorAmmo] = kSlotDisintegrator;
    maiAmmoTypeToWeapon[CPickupObject::kPickupIonMineAmmo] = kSlotIonMine;
    maiAmmoTypeToWeapon[CPickupObject::kPickupShrinkRayAmmo] = kSlotShrinkRay;
    maiAmmoTypeToWeapon[CPickupObject::kPickupZombieGunAmmo] = kSlotZombieGun;
    // Both velocities are computed once here from the level data, so a later change to an angle or
    // speed field does not affect throws until this runs again.
    mAmmoVelocity = ammoLaunchVelocity(mfAmmoEjectionAngle, mfAmmoEjectionSpeed);
    mBrainVelocity = ammoLaunchVelocity(mfBrainEjectionAngle, mfBrainEjectionSpeed);
    return 0;
}

int CAmmoManager::GetWeaponTypeFromAmmoType(CPickupObject::EPickupObjectType type) const
{
    // The lower bound matters as much as the upper one, since a negative type would index before
    // the table.
    return type >= 0 && type < CPickupObject::kNumPickupTypes ? maiAmmoTypeToWeapon[type] : -1;
}

unsigned int CAmmoManager::GetNumToEject(EAmmoEjectionType type, unsigned int level) const
{
    if (type < 0 || type >= kNumEjectionTypes)
        return 0;
    // Level 3 is valid for weights but the eject table has three columns, so it reads column 2.
    if (level >= static_cast<unsigned int>(kNumEjectionLevels))
        level = kNumEjectionLevels - 1;
    const int32_t count = maiEjectCounts[type][level];
    // A negative count in the level data drops nothing rather than wrapping to a huge unsigned
    // number.
    return count > 0 ? static_cast<unsigned int>(count) : 0u;
}

float CAmmoManager::GetCollisionHeight(EAmmoEjectionType type) const
{
    const int32_t count = mArchetypes.GetCount();
    if (count == 0)
        return 0.0f;
    // The ejection class number is matched against the pickup type number, as the data expects.
    const CPickupObjectArchetype* found = mArchetypes[count - 1];
    // Stops at the first match, so among archetypes of the same type the earliest attached
    // decides; without a match the last one set above remains.
    for (int32_t i = 0; i < count; ++i)
        if (static_cast<int32_t>(mArchetypes[i]->meType) == static_cast<int32_t>(type))
        {
            found = mArchetypes[i];
            break;
        }
    const CPhysicsParams* body = found->mpDynamicParams;
    if (!body)
        return 0.0f;
    // A sphere keeps its radius in x; for the other shapes the height is y.
    return body->muShapeKind == CPhysicsParams::kShapeSphere ? body->mDimensions.x : body->mDimensions.y;
}

void CAmmoManager::EjectPickupFromArchetype(CPickupObjectArchetype* archetype, const Qorv::Vector3& pos, float yaw,
                                            bool ammo)
{
    if (!archetype)
        return;
    CGameObject* object = archetype->MakeObject();
    if (!object)
        return; // an archetype that makes no pickup ejects nothing
    auto* pickup = static_cast<CPickupObject*>(object->GetAs(&CPickupObject::s_ClassInfo));
    if (!pickup)
    {
        // The object has not been handed to ManageObject yet, so it must be freed here or it would
        // leak.
        delete object;
        return;
    }
    EjectPickup(pickup, pos, yaw, ammo);
}

void CAmmoManager::EjectPickup(CPickupObject* pickup, const Qorv::Vector3& pos, bool ammo)
{
    EjectPickup(pickup, pos, gLclRandom.frand(kAmmoTwoPi), ammo);
}

void CAmmoManager::EjectPickup(CPickupObject* pickup, const Qorv::Vector3& pos, float yaw, bool ammo)
{
    if (!pickup)
        return;
    Qorv::Vector3 velocity;
    // Turning about Y changes only the heading: a launch of (8.66, 5, 0) keeps its upward 5 and
    // its horizontal speed of 8.66 at any yaw.
    Qorv::VectorRotateY(velocity, ammo ? mAmmoVelocity : mBrainVelocity, yaw);
    pickup->mVelocity = velocity; // the simulated body starts with it
    pickup->SetPhysicallySimulated(true);
    pickup->SetControlPos(pos);
    CGameObject::ManageObject(pickup);
    // Enabled last, once velocity, position and management are set, so the pickup does not go live
    // half prepared. Nothing here adds it to the live list; that takes a call to AddPickupObject.
    pickup->Enable();
}

void CAmmoManager::AddPickupObject(CPickupObject* pickup)
{
    if (!pickup)
        return;
    // A pickup is listed once at most. OnGameObjectDestroyed removes a single entry, so a
    // duplicate would leave a dangling pointer behind.
    for (int32_t i = 0; i < mLivePickups.GetCount(); ++i)
        if (mLivePickups[i] == pickup)
            return;
    if (!pickup->AddListener(this))
        return; // untracked: it would outlive its entry
    if (!mLivePickups.PushBack(pickup))
        pickup->RemoveListener(this); // no room: untracked, it stays shown in cutscenes
}

void CAmmoManager::OnGameObjectDestroyed(CGameObject* object)
{
    for (int32_t i = 0; i < mLivePickups.GetCount(); ++i)
    {
        // Compared as base pointers, because the callback delivers the object as a CGameObject.
        if (static_cast<CGameObject*>(mLivePickups[i]) != object)
            continue;
        mLivePickups.RemoveAt(i);
        object->RemoveListener(this);
        // Returning right after the removal is sound because entries are unique, and it avoids
        // walking on with shifted indices.
        return;
    }
}

// No record is kept of which pickups were enabled before: EndCutscene enables every pickup listed
// at that moment, including those added during the cutscene.
void CAmmoManager::BeginCutscene()
{
    for (int32_t i = 0; i < mLivePickups.GetCount(); ++i)
        mLivePickups[i]->Disable();
}

void CAmmoManager::EndCutscene()
{
    for (int32_t i = 0; i < mLivePickups.GetCount(); ++i)
        mLivePickups[i]->Enable();
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CAmmoManager::InitPropertyList()
{
    using M = CAmmoManager;
    Qorv::PropertyList& l = sPropertyList;
    const char* const levels[kNumWeightLevels] = {"Base", "1", "2", "3"};
    const struct
    {
        const char* name;
        size_t offset;
    } weights[] = {
        {"Shrink Ray Weight", offsetof(M, maiShrinkRayWeight)},
        {"Ion Mine Weight", offsetof(M, maiIonMineWeight)},
        {"Zombie Gun Weight", offsetof(M, maiZombieGunWeight)},
    };
    // The list keeps the labels it is given: they live in static storage.
    static char sWeightLabels[3][kNumWeightLevels][40];
    for (int row = 0; row < 3; ++row)
        for (int level = 0; level < kNumWeightLevels; ++level)
        {
            std::snprintf(sWeightLabels[row][level], sizeof(sWeightLabels[row][level]), "%s %s", weights[row].name,
                          levels[level]);
            // Each level is one int32_t further into its row: "Shrink Ray Weight 2" lies 8 bytes
            // after "Shrink Ray Weight Base".
            l.AddNewProperty(Qorv::IntProperty::kTypeId, sWeightLabels[row][level],
                             static_cast<unsigned int>(weights[row].offset + sizeof(int32_t) * level));
        }
    l.AddNewProperty(Qorv::IntProperty::kTypeId, "Disintegrator Min Empty Clip Percent",
                     offsetof(M, miDisintegratorMinEmptyPercent));
    l.SetRange("Disintegrator Min Empty Clip Percent", 0, 100);
    const char* const ejections[kNumEjectionTypes] = {"Light", "Medium", "Heavy", "Special"};
    static char sEjectLabels[kNumEjectionTypes][kNumEjectionLevels][40];
    for (int type = 0; type < kNumEjectionTypes; ++type)
        for (int level = 0; level < kNumEjectionLevels; ++level)
        {
            std::snprintf(sEjectLabels[type][level], sizeof(sEjectLabels[type][level]), "%s Ammo Eject %s",
                          ejections[type], levels[level]);
            // The two-dimensional table is addressed row by row. "Heavy Ammo Eject 1" is type 2,
            // level 1, so element 2 * 3 + 1 = 7, 28 bytes in. Only the first three level names are
            // used here.
            l.AddNewProperty(Qorv::IntProperty::kTypeId, sEjectLabels[type][level],
                             static_cast<unsigned int>(offsetof(M, maiEjectCounts) +
                                                       sizeof(int32_t) * (type * kNumEjectionLevels + level)));
        }
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Ammo Ejection Angle from Ground (Deg)",
                     offsetof(M, mfAmmoEjectionAngle));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Ammo Ejection Speed", offsetof(M, mfAmmoEjectionSpeed));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Brain Ejection Angle from Ground (Deg)",
                     offsetof(M, mfBrainEjectionAngle));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Brain Ejection Speed", offsetof(M, mfBrainEjectionSpeed));
    // Checked once at the end, so a single failed addition anywhere above is still reported.
    if (!l.AllAdded())
        Qorv::Log::Warning("CAmmoManager", "a property type is not registered or a name repeats; not all "
                                           "properties are read");
}
#pragma GCC diagnostic pop
