// The heat manager's spawned-object table: registration, caps, the spawn
// rings around the players, despawning and the per-tick spawning steps.
#include <cmath>
#include <initializer_list>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/visual/CRenderable.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "platform/Log.h"

namespace {

// The index is checked against both the player count and the size of the list. Inside those bounds
// the slot itself can still be null, so callers test the result either way.
CPlayer* playerAt(int player)
{
    if (player < 0 || player >= CPlayerManager::smiNumPlayers || player >= CPlayerManager::kMaxPlayers)
        return nullptr;
    return CPlayerManager::smapPlayerList[player];
}

// GetAs yields null for a player that is not a CLocalPlayer, so this doubles as the test for "is
// this player local" in IsInPlayerSpawnRegion and the spawning step.
CLocalPlayer* localPlayerAt(int player)
{
    CPlayer* p = playerAt(player);
    return p ? static_cast<CLocalPlayer*>(p->GetAs(&CLocalPlayer::s_ClassInfo)) : nullptr;
}

// A mode outside 0..2 (no avatar yet) counts as on foot for the caps.
uint32_t capRow(CPlayer::EAvatarMode mode)
{
    return static_cast<uint32_t>(mode) < CHeatManager::kModeCount ? static_cast<uint32_t>(mode) : 0u;
}

Qorv::Vector3 posOf(const CGameOidProp* prop)
{
    Qorv::Vector3 pos;
    prop->GetProvidedPos(pos);
    return pos;
}

// Height is left out and the result stays squared, because the radius tables are squared too and
// no root is needed to compare them.
float horizontalDistSqr(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

// ---- archetypes ----

CHeatManager::EHeatType CHeatManager::GetHeatTypeFromArchetype(CBasePropArchetype* archetype)
{
    if (!archetype)
        return kHeatNone;
    if (auto* group = static_cast<CPropArchetypeGroup*>(archetype->GetAs(&CPropArchetypeGroup::s_ClassInfo)))
    {
        // A group without members makes nothing and so counts as nothing.
        const uint32_t count = group->GetMemberCount();
        if (count == 0)
            return kHeatNone;
        // A group has a kind only when its members agree. Members may be groups themselves, hence
        // the recursion. Two civilian bipeds give kHeatCivilianBiped, while a civilian and an
        // enemy give kHeatNone, which GetCap and IsCapHit do not limit.
        const EHeatType first = GetHeatTypeFromArchetype(group->GetMember(0));
        for (uint32_t i = 1; i < count; ++i)
            if (GetHeatTypeFromArchetype(group->GetMember(i)) != first)
                return kHeatNone;
        return first;
    }
    if (auto* ai = static_cast<CAIArchetype*>(archetype->GetAs(&CAIArchetype::s_ClassInfo)))
    {
        if (!ai->mpAIParams)
            return kHeatNone;
        return ai->mpAIParams->muCountAsEnemy ? kHeatEnemyBiped : kHeatCivilianBiped;
    }
    switch (archetype->GetVehicleKind())
    {
        case CBasePropArchetype::kCivilianVehicle:
            return kHeatCivilianVehicle;
        case CBasePropArchetype::kEnemyVehicle:
            return kHeatEnemyVehicle;
        case CBasePropArchetype::kTurretVehicle:
            return kHeatTurret;
        case CBasePropArchetype::kNotAVehicle:
            break;
    }
    return kHeatNone;
}

// ---- spawn rings ----

bool CHeatManager::GetPlayerSpawnCentre(int player, Qorv::Vector3& out)
{
    // A local player supplies its own spawning centre and may have none at the moment. Any other
    // player is centred on its character position, which always succeeds here.
    CPlayer* p = playerAt(player);
    if (!p)
        return false;
    if (CLocalPlayer* local = static_cast<CLocalPlayer*>(p->GetAs(&CLocalPlayer::s_ClassInfo)))
        return local->GetSpawningCenterPos(out);
    out = p->GetCharacterPos();
    return true;
}

// Picks the column of the radius tables for one player. The cutscene test comes before the avatar
// mode, so during a cutscene every existing player uses the cutscene radii whatever it is
// controlling. The result -1 must never be used as an index; the getters below turn it into a
// radius of -1.
int CHeatManager::_radiusSet(int player) const
{
    CPlayer* p = playerAt(player);
    if (!p)
        return -1;
    if (mbInCutscene)
        return kRadiusCutscene;
    switch (p->GetAvatarMode())
    {
        case CPlayer::kAvatarModeZeth:
            return kRadiusOnFoot;
        case CPlayer::kAvatarModeGorbo:
            return kRadiusMech;
        case CPlayer::kAvatarModeUfo:
            return kRadiusSaucer;
        default:
            return -1;
    }
}

float CHeatManager::GetOuterRadiusSqr(int player) const
{
    const int set = _radiusSet(player);
    return set < 0 ? -1.0f : mafOuterRadius[set];
}

float CHeatManager::GetOuterRadiusForCarsSqr(int player) const
{
    const int set = _radiusSet(player);
    return set < 0 ? -1.0f : mafOuterRadiusForCars[set];
}

float CHeatManager::GetInnerRadiusSqr(int player) const
{
    const int set = _radiusSet(player);
    return set < 0 ? -1.0f : mafInnerRadius[set];
}

float CHeatManager::GetInnerRadiusForCarsSqr(int player) const
{
    const int set = _radiusSet(player);
    return set < 0 ? -1.0f : mafInnerRadiusForCars[set];
}

float CHeatManager::GetInnerBackRadiusSqr(int player) const
{
    const int set = _radiusSet(player);
    return set < 0 ? -1.0f : mafInnerRadiusToDespawn[set];
}

int CHeatManager::CalcPlayerDonutPos(int player, const Qorv::Vector3& pos, const EHeatType& type) const
{
    return _CalcPlayerDonutPos(player, type, pos);
}

// The vehicle kinds and turrets use the radii for cars; parked, biped and untyped entries use the
// plain ones. Points exactly on a radius belong to the nearer zone. With an inner radius of 30 and
// an outer one of 60 (900 and 3600 squared), an object 50 away gives 2500 and so zone 1.
int CHeatManager::_CalcPlayerDonutPos(int player, const EHeatType& type, const Qorv::Vector3& pos) const
{
    const bool cars = type == kHeatCivilianVehicle || type == kHeatEnemyVehicle || type == kHeatTurret;
    const float inner = cars ? GetInnerRadiusForCarsSqr(player) : GetInnerRadiusSqr(player);
    const float outer = cars ? GetOuterRadiusForCarsSqr(player) : GetOuterRadiusSqr(player);
    Qorv::Vector3 centre;
    if (!GetPlayerSpawnCentre(player, centre))
        return 2;
    const float d2 = horizontalDistSqr(centre, pos);
    // A player without a radius set has an outer value of -1. No squared distance is below that,
    // so everything counts as beyond such a player's ring.
    if (d2 > outer)
        return 2;
    return d2 > inner ? 1 : 0;
}

bool CHeatManager::IsInPlayerSpawnRegion(const Qorv::Vector3& pos, const EHeatType& type, bool allowInside) const
{
    bool nearLocal = false;
    bool inside = false;
    for (int player = 0; player < CPlayerManager::smiNumPlayers; ++player)
    {
        // Only a local player can make a position eligible, but the inner circle of any player,
        // remote ones included, spoils it. A point in the local ring that lies within a remote
        // player's inner radius is therefore refused unless allowInside is set.
        const int zone = _CalcPlayerDonutPos(player, type, pos);
        if (zone <= 1 && localPlayerAt(player))
            nearLocal = true;
        if (zone == 0)
            inside = true;
    }
    if (!nearLocal)
        return false;
    return allowInside || !inside;
}

bool CHeatManager::IsDonutOrientedTowardMovement() const
{
    return !mbInCutscene && mbOrientDonutTowardMovement;
}

// ---- caps ----

unsigned int CHeatManager::_average(const uint32_t* perMode) const
{
    uint32_t n = 0;
    uint32_t sum = 0;
    for (int i = 0; i < CPlayerManager::smiNumLocalPlayers && i < CPlayerManager::kMaxLocalPlayers; ++i)
        if (CLocalPlayer* local = CPlayerManager::smapLocalPlayerList[i])
        {
            sum += perMode[capRow(local->GetAvatarMode())];
            ++n;
        }
    if (n <= 1)
        return sum;
    // Halves round up: caps of 5 and 8 sum to 13 and give 7. The general form below rounds to the
    // nearest whole number, so 5, 5 and 6 give 17 / 3 = 5, and 5, 6 and 6 give 18 / 3 = 6.
    if (n == 2)
        return (sum + 1) / 2;
    return (sum + n / 2) / n;
}

unsigned int CHeatManager::GetCap(EHeatType type) const
{
    if (type >= kHeatNone)
        return 0;
    if (type == kHeatParked)
        return kParkedCap;
    uint32_t perMode[kModeCount];
    for (uint32_t mode = 0; mode < kModeCount; ++mode)
        perMode[mode] = mauUnitCap[mode][type];
    return _average(perMode);
}

unsigned int CHeatManager::GetTotalCarCap() const
{
    return _average(mauTotalVehicleCap);
}

unsigned int CHeatManager::GetTotalBipedCap() const
{
    return _average(mauTotalBipedCap);
}

unsigned int CHeatManager::GetTotalTurretCap() const
{
    uint32_t perMode[kModeCount];
    for (uint32_t mode = 0; mode < kModeCount; ++mode)
        perMode[mode] = mauUnitCap[mode][kHeatTurret];
    return _average(perMode);
}

// Gives an upper figure for sizing, not the cap in force now. With several local players it
// multiplies the on-foot row by their number. Alone, it takes the largest value of each kind over
// the modes separately, so bipeds and vehicles may come from different rows.
void CHeatManager::GetMaxCaps(unsigned int& bipeds, unsigned int& vehicles, unsigned int& turrets) const
{
    const uint32_t locals = static_cast<uint32_t>(CPlayerManager::smiNumLocalPlayers);
    if (locals >= 2)
    {
        bipeds = mauTotalBipedCap[0] * locals;
        vehicles = mauTotalVehicleCap[0] * locals;
        turrets = mauUnitCap[0][kHeatTurret] * locals;
        return;
    }
    bipeds = vehicles = turrets = 0;
    for (uint32_t mode = 0; mode < kModeCount; ++mode)
    {
        bipeds = mauTotalBipedCap[mode] > bipeds ? mauTotalBipedCap[mode] : bipeds;
        vehicles = mauTotalVehicleCap[mode] > vehicles ? mauTotalVehicleCap[mode] : vehicles;
        turrets = mauUnitCap[mode][kHeatTurret] > turrets ? mauUnitCap[mode][kHeatTurret] : turrets;
    }
}

unsigned int CHeatManager::GetMaxSpawnNum() const
{
    unsigned int bipeds = 0;
    unsigned int vehicles = 0;
    unsigned int turrets = 0;
    GetMaxCaps(bipeds, vehicles, turrets);
    return bipeds + vehicles + turrets + kExtraTableRoom;
}

// Two limits apply. Dead objects do not count against the cap of their own kind, but they do count
// against the total. The dead figures are those of the last _updateDeadCount.
bool CHeatManager::IsCapHit(EHeatType type) const
{
    if (type >= kHeatNone)
        return false;
    if (mauLive[type] - mauDead[type] >= GetCap(type))
        return true;
    switch (type)
    {
        case kHeatTurret:
            // Turret wrecks hold their place here: with a cap of 4, four turrets of which two are
            // dead pass the first test (2 < 4) but are stopped by this one (4 >= 4).
            return mauLive[kHeatTurret] >= GetTotalTurretCap();
        case kHeatCivilianVehicle:
        case kHeatEnemyVehicle:
            // Civilians and enemies share one total, so either kind can use up the room of the
            // other.
            return mauLive[kHeatCivilianVehicle] + mauLive[kHeatEnemyVehicle] >= GetTotalCarCap();
        case kHeatCivilianBiped:
        case kHeatEnemyBiped:
            return mauLive[kHeatCivilianBiped] + mauLive[kHeatEnemyBiped] >= GetTotalBipedCap();
        default:
            // Reached only when fewer than 20 parked objects are living. It reports a hit once
            // living and dead together exceed 20: 22 entries with 3 dead pass the first test with
            // 19 and are caught here.
            return mauLive[kHeatParked] > kParkedCap;
    }
}

// Civilians get whatever the enemies leave of the total: with 20 bipeds allowed and 6 enemies
// counted, the civilian cap is 14. The result depends on the live enemy counts, so it goes stale
// when those change and has to be computed again.
void CHeatManager::_updateCivilianCaps()
{
    // Unsigned on purpose: more enemies than the total wraps, and the total
    // tests of IsCapHit still hold the line.
    for (uint32_t mode = 0; mode < kModeCount; ++mode)
    {
        mauUnitCap[mode][kHeatCivilianBiped] = mauTotalBipedCap[mode] - mauLive[kHeatEnemyBiped];
        mauUnitCap[mode][kHeatCivilianVehicle] = mauTotalVehicleCap[mode] - mauLive[kHeatEnemyVehicle];
    }
}

void CHeatManager::SetUnitCap(EHeatType type, unsigned int cap, CPlayer::EAvatarMode mode)
{
    if (type >= kHeatTypeCount || static_cast<uint32_t>(mode) >= kModeCount)
    {
        Qorv::Log::Warning("Heat", "no unit cap of heat type %u for avatar mode %d", static_cast<unsigned>(type),
                           static_cast<int>(mode));
        return;
    }
    mauUnitCap[mode][type] = cap;
    // The unsigned difference is read as signed, so being under the cap gives a negative number
    // instead of a huge one. With 10 live, 2 dead and a cap of 5, three are despawned; with 3
    // live, none dead and the same cap the result is -2 and nothing happens.
    const int32_t excess = static_cast<int32_t>(mauLive[type] - mauDead[type] - cap);
    if (excess > 0)
        _despawn(static_cast<uint32_t>(excess), type);
    _updateCivilianCaps();
}

void CHeatManager::SetVehicleCap(unsigned int cap, CPlayer::EAvatarMode mode)
{
    if (static_cast<uint32_t>(mode) >= kModeCount)
    {
        Qorv::Log::Warning("Heat", "no vehicle cap for avatar mode %d", static_cast<int>(mode));
        return;
    }
    mauTotalVehicleCap[mode] = cap;
    // The civilian cap has to be refreshed before the excess is measured, because the next step
    // reads it back from the table.
    _updateCivilianCaps();
    const int32_t excess = static_cast<int32_t>(mauLive[kHeatCivilianVehicle] - mauUnitCap[mode][kHeatCivilianVehicle]);
    if (excess > 0)
        _despawn(static_cast<uint32_t>(excess), kHeatCivilianVehicle);
}

void CHeatManager::SetBipedCap(unsigned int cap, CPlayer::EAvatarMode mode)
{
    if (static_cast<uint32_t>(mode) >= kModeCount)
    {
        Qorv::Log::Warning("Heat", "no biped cap for avatar mode %d", static_cast<int>(mode));
        return;
    }
    mauTotalBipedCap[mode] = cap;
    _updateCivilianCaps();
    // This also works when the civilian cap has wrapped. A total of 4 with 6 enemies leaves a cap
    // that reads as -2, so 3 civilians give an excess of 5. _despawn then removes those it is
    // allowed to and runs out before reaching 5.
    const int32_t excess = static_cast<int32_t>(mauLive[kHeatCivilianBiped] - mauUnitCap[mode][kHeatCivilianBiped]);
    if (excess > 0)
        _despawn(static_cast<uint32_t>(excess), kHeatCivilianBiped);
}

bool CHeatManager::IsSpawnBreakActive(EHeatType type) const
{
    if (type == kHeatEnemyBiped)
        return mBipedBreak.mbActive;
    if (type == kHeatEnemyVehicle)
        return mVehicleBreak.mbActive;
    return false;
}

// ---- the table ----

int CHeatManager::_findEntry(const CGameObject* object, bool last) const
{
    if (!object)
        return -1;
    int found = -1;
    for (uint32_t i = 0; i < muSpawnedCount; ++i)
        if (static_cast<const CGameObject*>(mpSpawned[i].mpProp) == object)
        {
            found = static_cast<int>(i);
            if (!last)
                break;
        }
    return found;
}

// Takes a slot and counts the object under its kind. It does not attach the listener, so each
// caller must pair the entry with AddListener; without it the entry would outlive its object.
bool CHeatManager::_append(CGameOidProp* prop, EHeatType type, CSpawner* spawner, int pointIndex, bool lock,
                           bool regenDead, bool regenAlive)
{
    // The first limit follows the current caps and is soft: it triggers an attempt to free a slot,
    // whose result is ignored. Only the allocated size, tested next, refuses the object.
    if (muSpawnedCount >= GetMaxSpawnNum() || muSpawnedCount >= muTableCapacity)
        _emergencyDespawnForType(type);
    // The table never grows past its allocation (script may have raised the caps).
    if (muSpawnedCount >= muTableCapacity)
    {
        Qorv::Log::Warning("Heat", "the spawned-object table is full (%u): \"%s\" is refused", muTableCapacity,
                           prop->GetName());
        return false;
    }
    SSpawnedInfo& entry = mpSpawned[muSpawnedCount++];
    // The slot may still hold the data of an entry removed earlier, so it is reset first. That
    // also puts the out-of-view time back to 0.
    entry = SSpawnedInfo();
    entry.mpProp = prop;
    entry.meCountedType = type;
    entry.meHeatType = type;
    entry.mpSpawner = spawner;
    entry.miSpawnPointIndex = pointIndex;
    entry.mbSpawnLock = lock;
    entry.mbRegenerateWhenDead = regenDead;
    entry.mbRegenerateWhenAlive = regenAlive;
    entry.mbCountedAsOwnType = true;
    if (type < kHeatTypeCount)
        ++mauLive[type];
    return true;
}

// Creates the object, starts listening, places and enables it, and only then enters it in the
// table. Each failure path destroys the object, so the caller gets either a registered prop or
// null.
CGameOidProp* CHeatManager::SpawnProp(CBasePropArchetype* archetype, const Qorv::Vector3& pos, Qorv::Quat rot,
                                      unsigned char& textureCounter, CSpawner* spawner, bool spawnLock,
                                      bool regenWhenDead, bool regenWhenAlive, int spawnPointIndex)
{
    if (!archetype)
        return nullptr;
    const EHeatType type = GetHeatTypeFromArchetype(archetype);
    CGameObject* object = archetype->MakeObject();
    auto* prop = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    // The archetype may make something that is not a CGameOidProp. It cannot be tracked here, so
    // it is destroyed rather than left without an owner.
    if (!prop)
    {
        if (object)
            CGameObject::DestroyObject(object);
        return nullptr;
    }
    if (spawner)
        prop->GenerateName(spawner->GetName(), suSpawnNameCounter++);
    if (!prop->AddListener(this))
    {
        CGameObject::DestroyObject(prop);
        return nullptr;
    }
    prop->InitializePosition(pos, rot);
    prop->Enable();
    if (!_append(prop, type, spawner, spawnPointIndex, spawnLock, regenWhenDead, regenWhenAlive))
    {
        // The listener goes first, so that destroying the refused prop sends no notice back to
        // this manager.
        prop->RemoveListener(this);
        CGameObject::DestroyObject(prop);
        return nullptr;
    }
    // The caller's counter moves to one past the selection returned, so successive spawns step
    // through the textures. It is a byte and goes from 255 back to 0.
    textureCounter = static_cast<unsigned char>(prop->SetTextureSelection(textureCounter) + 1);
    // The spatial grid is optional: without one, or when it returns no record, the prop still
    // lives and stays in the table. The record is handed to the prop, which needs it for later
    // grid updates.
    if (CSpacialManager* grid = CSpacialManager::Instance())
    {
        const CParamBlockProp* block = prop->GetPropParameterBlock();
        const Qorv::Vector3 extents = block ? block->mCollisionExtents : Qorv::Vector3(1.0f, 1.0f, 1.0f);
        if (void* record = grid->AddObject(prop, CSpacialManager::kHeatSpawnedProp, extents))
        {
            grid->UpdateObject(record, pos);
            prop->SetSpatialEntry(record);
        }
    }
    Qorv::Log::Debug("Heat", "%s spawned at %.1f %.1f %.1f, type %u", prop->GetName(), static_cast<double>(pos.x),
                     static_cast<double>(pos.y), static_cast<double>(pos.z), static_cast<unsigned>(type));
    return prop;
}

CGameOidProp* CHeatManager::SpawnProp(CBasePropArchetype* archetype, const Qorv::Vector3& pos, float yaw,
                                      unsigned char& textureCounter, CSpawner* spawner, bool spawnLock,
                                      bool regenWhenDead, bool regenWhenAlive, int spawnPointIndex)
{
    // A rotation about the vertical axis uses half the angle, in the order x, y, z, w. A yaw of pi
    // / 2 gives (0, 0.707, 0, 0.707).
    const Qorv::Quat rot(0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw));
    return SpawnProp(archetype, pos, rot, textureCounter, spawner, spawnLock, regenWhenDead, regenWhenAlive,
                     spawnPointIndex);
}

// Registers an object that already exists. At the cap, one object of the same kind is asked to
// make way, but the newcomer is entered even if none could. With no spawner and a point index of
// -1, nothing is regenerated when it goes.
bool CHeatManager::OnSpawnForce(CGameOidProp* prop, EHeatType type)
{
    if (!prop)
        return false;
    if (IsCapHit(type))
        _despawn(1u, type);
    if (!_append(prop, type, nullptr, -1, false, false, false))
        return false;
    // Listening starts only after the table has accepted the prop, so a refused one is left
    // exactly as the caller passed it in.
    prop->AddListener(this);
    return true;
}

// Moves one unit between the live counts and keeps them equal to the number of entries per counted
// kind. meHeatType stays as it is, and the dead counts catch up at the next _updateDeadCount.
void CHeatManager::_moveCount(SSpawnedInfo& entry, EHeatType to)
{
    if (entry.meCountedType < kHeatTypeCount)
        --mauLive[entry.meCountedType];
    entry.meCountedType = to;
    if (to < kHeatTypeCount)
        ++mauLive[to];
}

void CHeatManager::ChangeHeatType(CGameOidProp* prop, EHeatType type)
{
    const int index = _findEntry(prop, true);
    if (index < 0 || type >= kHeatTypeCount)
        return;
    SSpawnedInfo& entry = mpSpawned[index];
    // An entry currently counted as parked keeps that count. Only its own kind changes, and
    // _updateSpawnedObjects moves the count to the new kind when the object is back in the ring.
    if (entry.mbCountedAsOwnType)
        _moveCount(entry, type);
    entry.meHeatType = type;
}

// Asks the spawner to make one replacement, with separate permissions for objects that died and
// those that were removed alive. It reads the prop and the entry, so it must run before
// _removeEntry overwrites the slot.
void CHeatManager::_regenerate(const SSpawnedInfo& entry)
{
    const bool dead = entry.mpProp->IsDead();
    if (entry.mpSpawner && ((dead && entry.mbRegenerateWhenDead) || (!dead && entry.mbRegenerateWhenAlive)))
        entry.mpSpawner->RegeneratePoints(entry.miSpawnPointIndex, 1);
}

void CHeatManager::_removeEntry(uint32_t index)
{
    SSpawnedInfo& entry = mpSpawned[index];
    if (entry.meCountedType < kHeatTypeCount)
        --mauLive[entry.meCountedType];
    // The last entry fills the gap, which keeps the table dense without shifting it. A loop that
    // removes entry i must therefore look at i again, and references into the table may now point
    // at a different object.
    mpSpawned[index] = mpSpawned[--muSpawnedCount];
}

// Reached for objects destroyed by other means than _despawn, which detaches the listener first.
// That is why the destruction of an enemy counts as a kill here.
void CHeatManager::OnGameObjectDestroyed(CGameObject* object)
{
    const int index = _findEntry(object, false);
    if (index < 0)
        return;
    const SSpawnedInfo& entry = mpSpawned[index];
    // The counted kind decides, so an enemy that is counted as parked at that moment adds no kill.
    // Each kill restarts the timer that _updateSpawnBreaks checks.
    if (entry.meCountedType == kHeatEnemyBiped || entry.meCountedType == kHeatEnemyVehicle)
    {
        SSpawnBreakInfo& info = entry.meCountedType == kHeatEnemyBiped ? mBipedBreak : mVehicleBreak;
        ++info.muKillCount;
        info.mLastKill.Start();
    }
    _regenerate(entry);
    _removeEntry(static_cast<uint32_t>(index));
}

// Removes the entry at one index. The overload taking an EHeatType reads its first argument as a
// number of objects instead, so the type of the second argument decides which one is called.
void CHeatManager::_despawn(uint32_t index, bool immediate)
{
    // The pointer is copied out because _removeEntry puts another entry in this slot.
    CGameOidProp* prop = mpSpawned[index].mpProp;
    _regenerate(mpSpawned[index]);
    _removeEntry(index);
    // The entry is gone first, so the destruction notice counts no kill.
    prop->RemoveListener(this);
    prop->Despawn(immediate);
}

// True when the prop is the body-snatch target of any local player's Zeth avatar. Such an object
// is spared by every despawning path in this file, even ForceDespawn and DespawnAll.
bool CHeatManager::_isBodySnatched(const CGameOidProp* prop)
{
    for (int i = 0; i < CPlayerManager::smiNumLocalPlayers && i < CPlayerManager::kMaxLocalPlayers; ++i)
        if (CLocalPlayer* local = CPlayerManager::smapLocalPlayerList[i])
            if (CGameOidLocalAvatar* zeth = local->GetZethAvatar())
                if (zeth->GetBodySnatchTargetOid() && zeth->GetBodySnatchTargetOid() == prop)
                    return true;
    return false;
}

bool CHeatManager::_isThrownHuman(CGameOidProp* prop)
{
    return prop->IsThrown() && prop->GetAs(&CGameOidAIHuman::s_ClassInfo) != nullptr;
}

// Looks at view 0 only. A prop without a mesh counts as not visible, so callers that must tell the
// two cases apart test GetAnimOb themselves.
bool CHeatManager::_isVisibleInFirstView(const CGameOidProp* prop)
{
    const CAnimObject* mesh = prop->GetAnimOb();
    return mesh && (mesh->mauViewFlags[0] & CRenderable::kViewVisible) != 0;
}

// A spawn lock protects only the living: once the object is dead, its body may be removed like any
// other.
bool CHeatManager::_isProtected(const SSpawnedInfo& entry) const
{
    return (entry.mbSpawnLock && !entry.mpProp->IsDead()) || _isBodySnatched(entry.mpProp) ||
           _isThrownHuman(entry.mpProp);
}

// Removes up to `count` objects of one counted kind, the least noticeable first. Pass 0 takes
// those with a mesh that is out of view, pass 1 those outside every player's inner radius even if
// visible, and pass 2 whatever is left. Protected entries are skipped in all three. False means
// fewer than `count` were removed, though some may be gone.
bool CHeatManager::_despawn(uint32_t count, EHeatType type)
{
    uint32_t removed = 0;
    // Without this exit a count of 0 would never equal `removed`, and the passes would empty the
    // whole kind.
    if (count == 0)
        return true;
    for (int pass = 0; pass < 3; ++pass)
    {
        uint32_t i = 0;
        while (i < muSpawnedCount)
        {
            const SSpawnedInfo& entry = mpSpawned[i];
            bool take = entry.meCountedType == type && !_isProtected(entry);
            if (take && pass == 0)
                take = entry.mpProp->GetAnimOb() && !_isVisibleInFirstView(entry.mpProp);
            if (take && pass == 1)
                for (int player = 0; player < CPlayerManager::smiNumPlayers && take; ++player)
                    take = _CalcPlayerDonutPos(player, entry.meHeatType, posOf(entry.mpProp)) >= 1;
            if (!take)
            {
                ++i;
                continue;
            }
            // `i` stays put after a removal because the last entry has moved into this slot and
            // has not been looked at yet in this pass.
            _despawn(i);
            if (++removed == count)
                return true;
        }
    }
    return false;
}

// Frees a single slot, whatever kind is asking. Civilian bipeds go first and turrets last; parked
// and untyped objects are never given up here.
bool CHeatManager::_emergencyDespawnForType(EHeatType)
{
    static const EHeatType kOrder[] = {kHeatCivilianBiped, kHeatEnemyBiped, kHeatCivilianVehicle, kHeatEnemyVehicle,
                                       kHeatTurret};
    for (EHeatType type : kOrder)
        if (_despawn(1u, type))
            return true;
    return false;
}

// Stronger than the ordinary rules: a spawn lock or being thrown does not stop it, only a body
// snatch does. The immediate flag of the manager applies.
bool CHeatManager::ForceDespawn(CGameOidProp* prop)
{
    const int index = _findEntry(prop, false);
    if (index < 0 || _isBodySnatched(prop))
        return false;
    _despawn(static_cast<uint32_t>(index));
    return true;
}

// Spawn locks are ignored here as well. The removal is never immediate, even while
// mbDespawnImmediately is set.
void CHeatManager::DespawnAll()
{
    uint32_t i = 0;
    while (i < muSpawnedCount)
    {
        if (_isBodySnatched(mpSpawned[i].mpProp))
            ++i;
        else
            _despawn(i, false);
    }
}

bool CHeatManager::SwitchSpawnLock(CGameOidProp* prop, bool lock)
{
    const int index = _findEntry(prop, false);
    if (index < 0)
        return false;
    mpSpawned[index].mbSpawnLock = lock;
    return true;
}

// Makes room by removing at most one object: among those behind all players, the one whose nearest
// player is farthest away. It returns false when nothing qualifies, and the table is then
// unchanged.
bool CHeatManager::DespawnBehind(EHeatType type)
{
    struct SPlayerDespawnInfo
    {
        Qorv::Vector3 mForward;
        float mfInnerToDespawnSqr = 0.0f;
    };
    SPlayerDespawnInfo info[CPlayerManager::kMaxPlayers];
    const int players = CPlayerManager::smiNumPlayers < CPlayerManager::kMaxPlayers ? CPlayerManager::smiNumPlayers
                                                                                    : CPlayerManager::kMaxPlayers;
    for (int player = 0; player < players; ++player)
    {
        CSpawner::CalcDonutFwd(info[player].mForward, player);
        info[player].mfInnerToDespawnSqr = GetInnerBackRadiusSqr(player);
    }
    const auto candidate = [this, type](const SSpawnedInfo& entry) {
        const EHeatType counted = entry.meCountedType;
        const bool alive = !entry.mpProp->IsDead();
        switch (type)
        {
            case kHeatEnemyVehicle:
                // A living enemy can always give way to another. Civilians and wrecks qualify only
                // while the living enemies are below their cap: with a cap of 4 and 5 enemies of
                // which 2 are dead, 3 are living and a civilian car may go. With the cap filled by
                // living enemies, removing a civilian would not let another enemy in.
                if (counted == kHeatEnemyVehicle && alive)
                    return true;
                return GetCap(kHeatEnemyVehicle) > mauLive[kHeatEnemyVehicle] - mauDead[kHeatEnemyVehicle] &&
                       (counted == kHeatCivilianVehicle || counted == kHeatEnemyVehicle);
            case kHeatEnemyBiped:
                if (counted == kHeatEnemyBiped && alive)
                    return true;
                return GetCap(kHeatEnemyBiped) > mauLive[kHeatEnemyBiped] - mauDead[kHeatEnemyBiped] &&
                       (counted == kHeatCivilianBiped || counted == kHeatEnemyBiped);
            case kHeatCivilianBiped:
                return counted == kHeatCivilianBiped || counted == kHeatEnemyBiped;
            case kHeatCivilianVehicle:
                return counted == kHeatCivilianVehicle || counted == kHeatEnemyVehicle;
            case kHeatTurret:
                return counted == kHeatTurret;
            default:
                return false;
        }
    };
    int chosen = -1;
    float best = 0.0f;
    for (uint32_t i = 0; i < muSpawnedCount; ++i)
    {
        const SSpawnedInfo& entry = mpSpawned[i];
        if (!candidate(entry) || _isProtected(entry))
            continue;
        // Objects made by a CSpawnPoint are exempt. An entry whose spawner has been forgotten
        // loses this exemption, as its pointer is null.
        if (entry.mpSpawner && entry.mpSpawner->GetAs(&CSpawnPoint::s_ClassInfo))
            continue;
        const Qorv::Vector3 pos = posOf(entry.mpProp);
        bool behind = true;
        for (int player = 0; player < players && behind; ++player)
        {
            Qorv::Vector3 centre;
            // The object must lie behind every player that has a centre. One exactly level with a
            // player gives 0 and does not count as behind; players without a centre have no say.
            if (GetPlayerSpawnCentre(player, centre))
                behind = Qorv::Dot(pos - centre, info[player].mForward) < 0.0f;
        }
        if (!behind)
            continue;
        int nearest = -1;
        float nearestSqr = 0.0f;
        for (int player = 0; player < players; ++player)
        {
            const float d2 = horizontalDistSqr(pos, CPlayerManager::smapPlayerList[player]->GetCharacterPos());
            // On equal distances the later player wins, and its despawn radius is the one applied
            // below.
            if (nearest < 0 || d2 <= nearestSqr)
            {
                nearest = player;
                nearestSqr = d2;
            }
        }
        if (nearest < 0 || nearestSqr < info[nearest].mfInnerToDespawnSqr)
            continue;
        // If one object is 40 from its nearest player and another is 70 and 50 from two players,
        // 1600 is compared with 2500 and the second is chosen.
        if (nearestSqr > best)
        {
            best = nearestSqr;
            chosen = static_cast<int>(i);
        }
    }
    if (chosen < 0)
        return false;
    _despawn(static_cast<uint32_t>(chosen), false);
    return true;
}

// ---- per tick ----

void CHeatManager::_updateSpawnedObjects(float dt)
{
    const bool remotePlayers = CPlayerManager::smiNumPlayers != CPlayerManager::smiNumLocalPlayers;
    uint32_t i = 0;
    while (i < muSpawnedCount)
    {
        SSpawnedInfo& entry = mpSpawned[i];
        CGameOidProp* prop = entry.mpProp;
        if (!prop->GetAnimOb())
        {
            ++i;
            continue;
        }
        int zone = 2;
        for (int player = 0; player < CPlayerManager::smiNumPlayers; ++player)
        {
            const int z = _CalcPlayerDonutPos(player, entry.meHeatType, posOf(prop));
            // The smallest zone over all players counts, so one nearby player is enough to keep an
            // object.
            zone = z < zone ? z : zone;
        }
        const bool lockedAlive = entry.mbSpawnLock && !prop->IsDead();
        if (zone == 2)
        {
            if (_isBodySnatched(prop) || _isThrownHuman(prop))
            {
                ++i;
                continue;
            }
            if (lockedAlive)
            {
                // A locked living object out of range stays in the world but is counted as parked,
                // which frees its place under the cap of its own kind. The flag makes sure the
                // count moves only once.
                if (entry.mbCountedAsOwnType)
                {
                    _moveCount(entry, kHeatParked);
                    entry.mbCountedAsOwnType = false;
                }
                ++i;
                continue;
            }
            _despawn(i);
            continue;
        }
        // With remote players in the game the ring is treated like the inner circle: the time is
        // held at 0, so nothing is removed for being out of view, only for leaving all the outer
        // radii.
        if (remotePlayers || zone == 0)
        {
            entry.mfOutOfViewTime = 0.0f;
            ++i;
            continue;
        }
        if (!entry.mbCountedAsOwnType)
        {
            // Back in the ring, the object is counted under its own kind again, which
            // ChangeHeatType may have changed in the meantime.
            _moveCount(entry, entry.meHeatType);
            entry.mbCountedAsOwnType = true;
        }
        // Being seen pauses the time but does not reset it; only the branch above does. With a
        // delay of 2.0, an object unseen for 1.5, then seen, goes after another 0.5 out of view.
        if (_isVisibleInFirstView(prop) || lockedAlive)
        {
            ++i;
            continue;
        }
        entry.mfOutOfViewTime += dt;
        if (entry.mfOutOfViewTime >= mfDespawnDelay)
        {
            _despawn(i);
            continue;
        }
        ++i;
    }
    // Cleared only after the whole walk, so that every object removed in this pass used the same
    // setting and later passes are back to normal.
    mbDespawnImmediately = false;
}

// Gives the players a pause after a run of kills. The window runs from kill to kill: with 3
// needed, each must come before the timer started by the one before has expired, otherwise the
// count returns to 0. Kills made during a pause are wiped when it ends.
void CHeatManager::_updateSpawnBreaks()
{
    for (SSpawnBreakInfo* info : {&mVehicleBreak, &mBipedBreak})
    {
        if (info->mbActive)
        {
            if (info->mBreak.HasExpired())
            {
                info->muKillCount = 0;
                info->mbActive = false;
            }
        }
        else if (info->mLastKill.HasExpired())
            info->muKillCount = 0;
        else if (info->muKillCount == info->muKillsNeeded)
        {
            info->mBreak.Start();
            info->mbActive = true;
        }
    }
}

// Lets the spawn area unions near each local player work in turn, and runs the single spawn points
// only when no union has ended the player's turn. The limit of two players matches the size of the
// cursor array.
void CHeatManager::_updateSpawnAreas(float dt)
{
    for (int player = 0; player < CPlayerManager::smiNumPlayers && player < 2; ++player)
    {
        if (!mbSpawningEnabled || !localPlayerAt(player))
            continue;
        Qorv::Vector3 centre;
        CSpacialManager* grid = CSpacialManager::Instance();
        bool stop = false;
        if (grid && GetPlayerSpawnCentre(player, centre))
        {
            const float outer = GetOuterRadiusSqr(player);
            const float cars = GetOuterRadiusForCarsSqr(player);
            // The stored radii are squared, so the larger one is turned back into a length: 3600
            // and 6400 give a reach of 80. The -1 of a player without a radius set becomes 0
            // instead of reaching the root.
            const float reach = std::sqrt((outer > cars ? outer : cars) > 0.0f ? (outer > cars ? outer : cars) : 0.0f);
            Qorv::FixedArray<void*, kMaxUnionsPerQuery> found;
            ++CSpawner::suGridQueryCount;
            grid->FindObjects(found, CSpacialManager::kSpawnArea, centre, Qorv::Vector3(reach, reach, reach), nullptr,
                              nullptr);
            const uint32_t count = static_cast<uint32_t>(found.GetCount());
            // The cursor indexes this tick's query result, which may be shorter than the last one.
            // Starting over at 0 also begins the next round once all unions have had their turn.
            if (mauSpawnAreaCursor[player] >= count)
                mauSpawnAreaCursor[player] = 0;
            for (uint32_t k = mauSpawnAreaCursor[player]; k < count; ++k)
            {
                auto* area = static_cast<CSpawnAreaUnion*>(found[static_cast<int32_t>(k)]);
                if (area->IsEnabled())
                {
                    area->Update(dt);
                    // Leaving here keeps the cursor on this union, so it is asked first again on
                    // the next tick and the ones after it wait. While sbSpawnAllInOuterRadius is
                    // set the loop does not stop and works through all of them at once.
                    if (area->DoSpawnWork() && !CSpawner::sbSpawnAllInOuterRadius)
                    {
                        stop = true;
                        break;
                    }
                }
                mauSpawnAreaCursor[player] = k + 1;
            }
        }
        if (stop)
            continue;
        for (uint32_t k = 0; k < muSpawnPointCount; ++k)
            mapSpawnPoints[k]->DoSpawnWork();
        // The request to fill the whole area lasts for one completed turn and is dropped here.
        CSpawner::sbSpawnAllInOuterRadius = false;
    }
}

void CHeatManager::LogRunEnd()
{
    CSpacialManager* grid = CSpacialManager::Instance();
    // The radii belong to the manager, so there is nothing to report without one. The log level is
    // tested up front to spare the grid queries when no line would be written.
    if (!spInstance || !grid || !Qorv::Log::IsEnabled(Qorv::Log::kDebug))
        return;
    for (int player = 0; player < CPlayerManager::smiNumPlayers && player < 2; ++player)
    {
        Qorv::Vector3 centre;
        if (!localPlayerAt(player) || !GetPlayerSpawnCentre(player, centre))
            continue;
        const float outer = spInstance->GetOuterRadiusSqr(player);
        const float reach = std::sqrt(outer > 0.0f ? outer : 0.0f);
        Qorv::FixedArray<void*, kMaxUnionsPerQuery> found;
        grid->FindObjects(found, CSpacialManager::kSpawnArea, centre, Qorv::Vector3(reach, reach, reach), nullptr,
                          nullptr);
        for (int32_t i = 0; i < found.GetCount(); ++i)
        {
            const auto* area = static_cast<const CSpawnAreaUnion*>(found[i]);
            const Qorv::Vector3& at = area->GetCentre();
            Qorv::Log::Debug("Heat", "player %d: union %s in the grid as type %d, %u area%s, at %.1f %.1f %.1f", player,
                             area->GetName(), static_cast<int>(CSpacialManager::kSpawnArea), area->GetAreaCount(),
                             area->GetAreaCount() == 1 ? "" : "s", static_cast<double>(at.x),
                             static_cast<double>(at.y), static_cast<double>(at.z));
        }
    }
}

// Counts the dead afresh from the table. Neither _removeEntry nor _moveCount adjusts these
// figures, so this has to run again for the caps to see bodies that have been removed or
// recounted.
void CHeatManager::_updateDeadCount()
{
    for (uint32_t& dead : mauDead)
        dead = 0;
    for (uint32_t i = 0; i < muSpawnedCount; ++i)
    {
        const SSpawnedInfo& entry = mpSpawned[i];
        if (entry.mpProp->IsDead() && entry.meCountedType < kHeatNone)
            ++mauDead[entry.meCountedType];
    }
}

// ---- spawn points ----

void CHeatManager::RegisterSpawnPoint(CSpawnPoint* point)
{
    // A point beyond the limit of 150 is left out without a message and will not be worked.
    // Duplicates are ignored, which lets UnregisterSpawnPoint stop at the first match.
    if (!point || muSpawnPointCount >= kMaxSpawnPoints)
        return;
    for (uint32_t i = 0; i < muSpawnPointCount; ++i)
        if (mapSpawnPoints[i] == point)
            return;
    mapSpawnPoints[muSpawnPointCount++] = point;
}

void CHeatManager::ForgetSpawner(const CSpawner* spawner)
{
    for (uint32_t i = 0; i < muSpawnedCount; ++i)
        if (mpSpawned[i].mpSpawner == spawner)
            mpSpawned[i].mpSpawner = nullptr;
}

void CHeatManager::UnregisterSpawnPoint(CSpawnPoint* point)
{
    for (uint32_t i = 0; i < muSpawnPointCount; ++i)
        if (mapSpawnPoints[i] == point)
        {
            // The last point takes the free place, so the order in which the points are worked can
            // change.
            mapSpawnPoints[i] = mapSpawnPoints[--muSpawnPointCount];
            return;
        }
}

void CHeatManager::RegisterSpawnPointForInit(CSpawnPoint* point)
{
    // The list is gone once the level is initialised.
    if (!point || !mppSpawnPointsForInit || muSpawnPointsForInitCount >= kMaxSpawnPointsForInit)
        return;
    for (uint32_t i = 0; i < muSpawnPointsForInitCount; ++i)
        if (mppSpawnPointsForInit[i] == point)
            return;
    mppSpawnPointsForInit[muSpawnPointsForInitCount++] = point;
}

// Runs once per level: PostInit on each collected point, then the list is released. The null
// pointer left behind is what makes RegisterSpawnPointForInit turn away later points.
void CHeatManager::InitializeSpawnPoints()
{
    Qorv::CallTrace::Record("CHeatManager::InitializeSpawnPoints");
    for (uint32_t i = 0; i < muSpawnPointsForInitCount; ++i)
        mppSpawnPointsForInit[i]->PostInit();
    Qorv::Memory::Free(mppSpawnPointsForInit);
    mppSpawnPointsForInit = nullptr;
    muSpawnPointsForInitCount = 0;
}

// ---- enabling and cutscenes ----

void CHeatManager::EnableSpawnedObjects(bool on)
{
    for (uint32_t i = 0; i < muSpawnedCount; ++i)
    {
        CGameOidProp* prop = mpSpawned[i].mpProp;
        // A body-snatched object is skipped in both directions, so its state is left to whatever
        // controls the snatch.
        if (_isBodySnatched(prop))
            continue;
        if (on)
            prop->Enable();
        else
            prop->Disable();
    }
}

void CHeatManager::EnableSpawnedHumans(bool on)
{
    for (uint32_t i = 0; i < muSpawnedCount; ++i)
    {
        const SSpawnedInfo& entry = mpSpawned[i];
        // The class test catches humans whose counted kind says otherwise, such as a locked one
        // counted as parked while out of range. EnableSpawnedCars does the same through the car
        // kind.
        const bool human = entry.meCountedType == kHeatCivilianBiped || entry.meCountedType == kHeatEnemyBiped ||
                           entry.mpProp->GetAs(&CGameOidAIHuman::s_ClassInfo);
        if (!human || _isBodySnatched(entry.mpProp))
            continue;
        if (on)
            entry.mpProp->Enable();
        else
            entry.mpProp->Disable();
    }
}

void CHeatManager::EnableSpawnedCars(bool on)
{
    for (uint32_t i = 0; i < muSpawnedCount; ++i)
    {
        const SSpawnedInfo& entry = mpSpawned[i];
        const bool car = entry.meCountedType == kHeatCivilianVehicle || entry.meCountedType == kHeatEnemyVehicle ||
                         entry.mpProp->IsKind(CGameOid::kKindCar);
        if (!car)
            continue;
        if (on)
            entry.mpProp->Enable();
        else
            entry.mpProp->Disable();
    }
}

// The flags take effect on later ticks: the next table update uses the cutscene radii and removes
// at once, and the next spawning step may fill the whole outer radius in one go.
void CHeatManager::BeginCutscene()
{
    Qorv::CallTrace::Record("CHeatManager::BeginCutscene");
    mbInCutscene = true;
    mbDespawnImmediately = true;
    CSpawner::sbSpawnAllInOuterRadius = true;
    for (uint32_t i = 0; i < muSpawnedCount; ++i)
        if (auto* human = static_cast<CGameOidAIHuman*>(mpSpawned[i].mpProp->GetAs(&CGameOidAIHuman::s_ClassInfo)))
            if (human->GetDeepProbe())
                CGameObject::MarkObjectForDeath(human);
}

// The rings return to the avatar radii at once. Objects left beyond them are dealt with by the
// next table update under the usual rules.
void CHeatManager::EndCutscene()
{
    Qorv::CallTrace::Record("CHeatManager::EndCutscene");
    mbInCutscene = false;
}
