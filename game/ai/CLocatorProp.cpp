/*
 * Spawns a prop when a player comes near the locator and despawns it when all have gone. Property
 * values pass through a shared scratch record into the object, then _onLink and _onInit settle the
 * archetype and whether the locator appears at all. Update gathers near and far requests, merges
 * them into muNearMask, moves the locator between the manager's two lists, and calls _spawn or
 * _despawn. The prop's end comes back through OnGameObjectDestroyed, which keeps the counts right
 * and decides whether the locator lives on. Static counters shared by all locators limit the
 * unforced spawns.
 */
#include "game/ai/CLocatorProp.h"

#include <cstring>

#include "engine/core/math/Random.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/visual/FadeSystem.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/ai/CLocatorPropManager.h"
#include "game/props/CPropArchetype.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CLocatorProp)
QORV_REGISTER_PLACEABLE_FACTORY(CLocatorProp)
QORV_REGISTER_PROPERTY_LIST(CLocatorProp)

uint32_t CLocatorProp::suNumNonForceSpawnedProps = 0;
// Counts locators flagged to force their spawn, whether or not their prop exists, so they hold
// their share of the limit from load until destruction.
uint32_t CLocatorProp::suNumForceSpawn = 0;
// Numbers the generated names; unlike suNumSpawned it does not fall when a prop goes, so a later
// spawn gets a new number.
uint32_t CLocatorProp::suSpawnCounter = 0;
uint32_t CLocatorProp::suNumPlaced = 0;
uint32_t CLocatorProp::suNumSpawned = 0;
CLocatorProp::SScratch CLocatorProp::sScratch;

namespace {

// The render flags a spawned prop's mesh starts with; its Idle state restores the mesh's own.
constexpr uint8_t kSpawnRenderFlags = 0x02 | 0x08;

// Squared distance on the ground plane, to be compared with squared limits; height is ignored, so
// a player on a floor above counts as near.
float HorizontalDistanceSqr(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

CLocatorProp::CLocatorProp() : mUnspawnedNode(this), mSpawnedNode(this)
{}

CLocatorProp::~CLocatorProp()
{
    // The nodes are members of this object, so they must leave the manager's lists before their
    // memory goes.
    if (CLocatorPropManager* manager = CLocatorPropManager::Instance())
    {
        manager->UnregisterForUnspawnedPropUpdate(mUnspawnedNode);
        manager->UnregisterForSpawnedPropUpdate(mSpawnedNode);
    }
    if (mpSpawned)
        mpSpawned->RemoveListener(this); // the prop itself stays
    // Undoes the count taken in _onPostStuff. The flag is set there only after the base call
    // succeeded, so a locator that failed earlier takes nothing off.
    if ((muFlags & kFlagForceInitSpawn) && suNumForceSpawn > 0)
        --suNumForceSpawn;
}

void* CLocatorProp::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    return CLocator::GetAs(classInfo);
}

// Moves the values just read from sScratch into this object. The scratch record is static and
// shared, so this has to happen before another locator's properties are read into it.
uint32_t CLocatorProp::_onPostStuff()
{
    const uint32_t result = CLocator::_onPostStuff();
    if (result != 0)
        return result;
    if (sScratch.mbForceInitSpawn)
        muFlags |= kFlagForceInitSpawn;
    if (sScratch.mbKeepScriptReferable)
        muFlags |= kFlagKeepScriptReferable;
    if (sScratch.mbPreservePosRot)
        muFlags |= kFlagPreservePosRot;
    std::strncpy(macPropName, sScratch.macPropName, kNameSize - 1);
    // strncpy adds no terminator when the source fills the whole length, so the last byte is set
    // by hand.
    macPropName[kNameSize - 1] = '\0';
    Qorv::Vector3 translation;
    Qorv::Quat rotation;
    // Only the scale is kept, for the mesh and physics of each spawned prop; translation and
    // rotation are dropped because _spawn asks the locator for them.
    StuffedMatrixBreakdown(translation, mScale, rotation);
    if (muFlags & kFlagForceInitSpawn)
        ++suNumForceSpawn;
    ++suNumPlaced;
    return 0;
}

uint32_t CLocatorProp::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    mpArchetype = ObjectReferenceAs<CBasePropArchetype>(mpArchetype);
    if (mpArchetype)
        return 0;
    Qorv::Log::Warning("CLocatorProp", "\"%s\": \"Prop Archetype Name\" names no prop archetype", GetName());
    return static_cast<uint32_t>(-1);
}

uint32_t CLocatorProp::_onInit()
{
    const uint32_t result = CLocator::_onInit();
    if (result != 0)
        return result;
    const uint32_t roll = gNetRandom.urand(100);
    // With a chance of 0.25, a roll of 25 stays and a roll of 26 discards the locator. The roll
    // comes before the group choice below, so a discarded locator uses up no group member.
    if (!(100.0f * mfChance >= static_cast<float>(roll)))
        return kInitDiscard; // not in this play of the level
    if (mpArchetype && !mpArchetype->GetAs(&CPropArchetype::s_ClassInfo))
    {
        // A group: this locator keeps the current member, the next one gets the next.
        if (auto* group = static_cast<CPropArchetypeGroup*>(mpArchetype->GetAs(&CPropArchetypeGroup::s_ClassInfo)))
        {
            // The member replaces the group in mpArchetype, so later respawns from this locator
            // make the same kind of prop.
            mpArchetype = group->GetNextArchetype();
            group->ChooseNewArchetype();
        }
    }
    return 0;
}

void CLocatorProp::_onEnable()
{
    CLocator::_onEnable();
    if (CLocatorPropManager* manager = CLocatorPropManager::Instance())
        manager->RegisterForUnspawnedPropUpdate(mUnspawnedNode);
}

void CLocatorProp::_onDisable()
{
    CLocator::_onDisable();
    CLocatorPropManager* manager = CLocatorPropManager::Instance();
    if (manager)
    {
        // Both are called because the node in use depends on whether a player was near.
        manager->UnregisterForUnspawnedPropUpdate(mUnspawnedNode);
        manager->UnregisterForSpawnedPropUpdate(mSpawnedNode);
    }
    // With the flag and all masks cleared, the state matches the unspawned list that _onEnable
    // joins, and a locator enabled again starts with nobody near.
    muFlags = static_cast<uint8_t>(muFlags & ~kFlagInSpawnedList);
    muNearMask = muSetNearMask = muSetFarMask = 0;
    if (!mpSpawned)
        return;
    // Must be set before the prop goes: OnGameObjectDestroyed would otherwise take this for
    // destruction by the game and mark the locator for death or disable it.
    muFlags |= kFlagDespawning;
    if (muFlags & kFlagPreservePosRot)
        _takeOverPropPlacement();
    if (manager && manager->IsDespawnImmediate())
        CGameObject::DestroyObject(mpSpawned);
    else
        mpSpawned->Despawn(false);
}

// Copies the prop's placement onto the locator, so the next spawn starts where this prop was left.
// Needs a live mpSpawned, hence it runs before the prop is destroyed or told to despawn.
void CLocatorProp::_takeOverPropPlacement()
{
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    mpSpawned->GetProvidedPos(pos);
    mpSpawned->GetProvidedRot(rot);
    SetControlPos(pos);
    SetControlRot(rot);
}

// A level that places no heat manager still spawns what stands within this
// distance of a player, as it did before levels placed one.
constexpr float kSpawnDistanceWithoutHeatManager = 100.0f;

// The limit is the square of the archetype's fade distance, so a prop appears about where it would
// become visible. An archetype that is no CPropArchetype, or has a fade distance of 0, falls back
// to the heat manager's radius.
float CLocatorProp::GetSpawnDistanceSqr(int player) const
{
    float d = 0.0f;
    if (mpArchetype)
        if (auto* archetype = static_cast<CPropArchetype*>(mpArchetype->GetAs(&CPropArchetype::s_ClassInfo)))
            d = FadeSystem::GetFadeDistance(FadeSystem::GetParams(archetype->mpVisualArchetype));
    if (d == 0.0f)
        return CHeatManager::Instance() ? CHeatManager::Instance()->GetOuterRadiusSqr(player)
                                        : kSpawnDistanceWithoutHeatManager * kSpawnDistanceWithoutHeatManager;
    return d * d;
}

// Only records a request; muNearMask changes in _updatePlayerProximity. Setting one pending bit
// clears its opposite, so the last request for a player wins. The result compares with the merged
// mask, so repeating a request before the merge returns true again.
bool CLocatorProp::SetPlayerProximity(int player, bool near)
{
    if (player < 0 || player >= static_cast<int>(kMaxPlayers))
        return false;
    const uint8_t bit = static_cast<uint8_t>(1u << player);
    const bool wasNear = (muNearMask & bit) != 0;
    if (near)
    {
        muSetNearMask |= bit;
        muSetFarMask = static_cast<uint8_t>(muSetFarMask & ~bit);
    }
    else
    {
        muSetFarMask |= bit;
        muSetNearMask = static_cast<uint8_t>(muSetNearMask & ~bit);
    }
    return near != wasNear;
}

void CLocatorProp::_updatePlayerProximity()
{
    // With mask 01, near request 10 and far request 01, the result is 10: player 1 joins and
    // player 0 leaves.
    muNearMask = static_cast<uint8_t>((muNearMask | muSetNearMask) & ~muSetFarMask);
    muSetNearMask = muSetFarMask = 0;
}

bool CLocatorProp::_allPlayersAreNear() const
{
    const int players = CPlayerManager::smiNumPlayers;
    for (int i = 0; i < players && i < static_cast<int>(kMaxPlayers); ++i)
        if (!(muNearMask & (1u << i)))
            return false;
    // With no players the loop checks nothing, so this keeps an empty game from counting as all
    // near.
    return players > 0;
}

// One step of the locator: collect requests, merge them, change lists, then spawn or despawn. The
// merge has to precede the rest, since both the list and the wish to spawn are read from
// muNearMask.
void CLocatorProp::Update()
{
    Qorv::Vector3 here;
    GetProvidedPos(here);
    const int locals = CPlayerManager::smiNumLocalPlayers;
    // The near test can only add bits, so it is skipped when every player already has one.
    if (!_allPlayersAreNear())
    {
        for (int local = 0; local < locals; ++local)
        {
            const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(local);
            Qorv::Vector3 centre;
            if (!player || !player->GetSpawningCenterPos(centre))
                continue;
            const int index = player->GetPlayerId();
            if (HorizontalDistanceSqr(centre, here) < GetSpawnDistanceSqr(index))
                SetPlayerProximity(index, true);
        }
    }
    // Leaving is measured from the prop, which may have moved away from the locator. This pass
    // runs after the near test, so a player close to the locator but far from the prop ends up
    // far.
    if (mpSpawned && muNearMask)
    {
        Qorv::Vector3 at;
        mpSpawned->GetProvidedPos(at);
        for (int local = 0; local < locals; ++local)
        {
            const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(local);
            Qorv::Vector3 centre;
            if (!player || !player->GetSpawningCenterPos(centre))
                continue;
            // The limit for leaving is wider than the one for coming near, so a player standing on
            // the edge does not make the prop flicker. The factor applies to the square: for a
            // distance of 100 a player enters below 10000 and leaves above 11000, at about 104.9.
            const int index = player->GetPlayerId();
            // A prop in flight keeps its players near until it lands.
            if (HorizontalDistanceSqr(centre, at) > 1.1f * GetSpawnDistanceSqr(index) && !mpSpawned->IsThrown())
                SetPlayerProximity(index, false);
        }
    }
    _updatePlayerProximity();

    CLocatorPropManager* manager = CLocatorPropManager::Instance();
    const bool near = muNearMask != 0;
    if (manager)
    {
        // The lists follow the near state, not mpSpawned: a forced prop with nobody near leaves
        // its locator in the unspawned list. The flag makes each move happen once per change.
        if (near && !(muFlags & kFlagInSpawnedList))
        {
            manager->UnregisterForUnspawnedPropUpdate(mUnspawnedNode);
            manager->RegisterForSpawnedPropUpdate(mSpawnedNode);
            muFlags |= kFlagInSpawnedList;
        }
        else if (!near && (muFlags & kFlagInSpawnedList))
        {
            manager->UnregisterForSpawnedPropUpdate(mSpawnedNode);
            manager->RegisterForUnspawnedPropUpdate(mUnspawnedNode);
            muFlags = static_cast<uint8_t>(muFlags & ~kFlagInSpawnedList);
        }
    }

    const bool force = (muFlags & kFlagForceInitSpawn) != 0;
    const bool wanted = near || force;
    // A prop that just ended blocks one pass: this test fails, the flag is cleared below, and the
    // next Update may spawn again.
    if (wanted && !mpSpawned && !(muFlags & kFlagSpawnBlocked))
    {
        // Forced spawns ignore the limit and are not added here, because suNumForceSpawn already
        // includes their locator.
        if (force)
            _spawn();
        else if (suNumNonForceSpawnedProps + suNumForceSpawn < CLocatorPropManager::kSpawnLimit)
        {
            if (_spawn())
                ++suNumNonForceSpawnedProps;
        }
        // Also reached when the limit was full or _spawn failed; mpSpawned is then still null, so
        // the next Update tries again while the prop is wanted.
        return;
    }
    muFlags = static_cast<uint8_t>(muFlags & ~kFlagSpawnBlocked);
    // A forced locator is always wanted, so its prop does not despawn for distance.
    if (!wanted && mpSpawned)
        _despawn();
}

// Makes the prop, places it and enables it last, once name, scale and listener are set. Returns
// false and leaves mpSpawned null when the archetype makes nothing or makes an object that is no
// CGameOidProp, which is destroyed again.
bool CLocatorProp::_spawn()
{
    CGameObject* object = mpArchetype ? mpArchetype->MakeObject() : nullptr;
    auto* prop = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    if (!prop)
    {
        if (object)
            CGameObject::DestroyObject(object);
        return false;
    }
    prop->GenerateName(GetName(), suSpawnCounter++);
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    GetProvidedPos(pos);
    GetProvidedRot(rot);
    prop->InitializePosition(pos, rot);
    prop->SetTextureSelection(static_cast<unsigned char>(Qorv::urand(3)));
    if (macPropName[0])
    {
        // The placed name replaces the generated one, and the prop is registered so that it can be
        // found by it.
        prop->SetName(macPropName);
        if (CObjectRegistry::spCurrentManager)
            CObjectRegistry::spCurrentManager->AddObject(prop);
    }
    mpSpawned = prop;
    ++suNumSpawned;
    // From here the prop's end reaches OnGameObjectDestroyed; the destructor removes the listener
    // if the locator goes first.
    prop->AddListener(this);
    if (macPropName[0])
        Qorv::Log::Debug("Props", "%s spawned at %.1f %.1f %.1f", macPropName, static_cast<double>(pos.x),
                         static_cast<double>(pos.y), static_cast<double>(pos.z));
    if (CAnimObject* mesh = prop->GetAnimOb())
    {
        mesh->SetVisualScale(mScale);
        mesh->muRenderFlags = static_cast<uint8_t>(mesh->muRenderFlags | kSpawnRenderFlags);
    }
    prop->SetPhysicsScale(mScale);
    prop->Enable();
    return true;
}

void CLocatorProp::_despawn()
{
    // Tells OnGameObjectDestroyed that the locator itself wanted this, so it survives and can
    // spawn again.
    muFlags |= kFlagDespawning;
    if (muFlags & kFlagPreservePosRot)
        _takeOverPropPlacement();
    CLocatorPropManager* manager = CLocatorPropManager::Instance();
    if (manager && manager->IsDespawnImmediate())
    {
        // Held in a local because the listener call may clear mpSpawned during DestroyObject;
        // comparing the two afterwards shows whether that has happened.
        CGameOidProp* prop = mpSpawned;
        CGameObject::DestroyObject(prop); // tells this locator through the listener
        if (mpSpawned == prop)
            OnGameObjectDestroyed(prop); // queued for the purge: forget it now
        return;
    }
    // mpSpawned stays set until the prop reports its end, so no second prop can be spawned
    // meanwhile, and an Update with nobody near comes here again.
    mpSpawned->Despawn(false);
}

void CLocatorProp::OnGameObjectDestroyed(CGameObject* object)
{
    // Makes a second notice for the same prop harmless, since the first one cleared mpSpawned; the
    // counts therefore drop once per prop.
    if (object != mpSpawned || !mpSpawned)
        return;
    mpSpawned->RemoveListener(this);
    mpSpawned = nullptr;
    if (suNumSpawned > 0)
        --suNumSpawned;
    // Only unforced props were added to this count. The test against 0 keeps the unsigned counter
    // from wrapping.
    if (!(muFlags & kFlagForceInitSpawn) && suNumNonForceSpawnedProps > 0)
        --suNumNonForceSpawnedProps;
    muFlags |= kFlagSpawnBlocked;
    // mpSpawned is already null here, so an _onDisable that follows from Disable finds no prop to
    // remove.
    if (!(muFlags & kFlagDespawning))
    {
        // Destroyed by the game: this locator never spawns again in this play of the level.
        if (muFlags & kFlagKeepScriptReferable)
            Disable();
        else
            CGameObject::MarkObjectForDeath(this);
    }
    // Cleared last, so that the test above still sees who ended the prop, and the next prop starts
    // without the mark.
    muFlags = static_cast<uint8_t>(muFlags & ~kFlagDespawning);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CLocatorProp::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::Game::InstanceProperty;
    Qorv::PropertyList& l = sPropertyList;
    // Bound to the shared scratch record by address, not by offset into the object; _onPostStuff
    // copies the text over.
    l.AddNewStringPropertyAt("Prop Name", sScratch.macPropName, sizeof(sScratch.macPropName));
    l.AddNewProperty(InstanceProperty::kTypeId, "Prop Archetype Name", offsetof(CLocatorProp, mpArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Prop Archetype Name", CBasePropArchetype::s_ClassInfo.GetName());
    // The leading space is part of this property's name, here and in the names below that have
    // one, so the calls that look it up must spell it the same way.
    l.AddNewProperty(InstanceProperty::kTypeId, " Navigation Mesh", offsetof(CLocatorProp, mpNavigationMesh));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, " Chance to Appear", offsetof(CLocatorProp, mfChance));
    l.SetRange(" Chance to Appear", 0.0, 1.0);
    // These switches end up as single bits of muFlags, which a property cannot address, so each is
    // read into a scratch bool first.
    l.AddNewPropertyAt(BoolProperty::kTypeId, " Force Init Spawn", &sScratch.mbForceInitSpawn);
    l.AddNewPropertyAt(BoolProperty::kTypeId, "Keep Locator Script Referable", &sScratch.mbKeepScriptReferable);
    l.AddNewPropertyAt(BoolProperty::kTypeId, "Preserve Pos Rot on Despawn", &sScratch.mbPreservePosRot);
    if (!l.AllAdded())
        Qorv::Log::Warning("CLocatorProp", "a property type is not registered or a name repeats; not all "
                                           "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {" Navigation Mesh", "CNavigationMesh"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CLocatorProp", takes);
}
#pragma GCC diagnostic pop
