/*
 * Runs the tests and bookkeeping that decide when a placed spawner makes an object, and loads the
 * spawner settings. On its turn CSpawnPoint::_spawn first asks the base _spawn whether a player is
 * in a mode the spawner serves, then checks count, timer, ring, clearance and cap before
 * ForceSpawn goes to the heat manager. Option labels are read into shared static staging flags, so
 * _onPostStuff must copy them before the next record is read. After that _onLink resolves
 * references, _onInit derives timer and heat type, and PostInit settles the position on the
 * ground. Slots come back through RegeneratePoints.
 */
#include "game/ai/heat/CSpawner.h"

#include <cstddef>

#include "engine/collision/ISect.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Random.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/gfx/device/GfxDebug.h"
#include "framework/camera/CCamera.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/physics/CWaterHeightManager.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/NavigationManager.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CInteractable.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "platform/Log.h"

bool gbNewDebug_Render_SpawnAreas = false;

QORV_DEFINE_RUNTIME_CLASS(CSpawner)
QORV_DEFINE_GETAS(CSpawner, CLocator)
QORV_REGISTER_PROPERTY_LIST(CSpawner)
QORV_REGISTER_PLACEABLE(CSpawnPoint, CSpawner)
QORV_REGISTER_PROPERTY_LIST(CSpawnPoint)

bool CSpawner::sbSpawnAllInOuterRadius = false;
bool CSpawner::sbSpecialAlert = false;
// These start values repeat the ones CSpawner::ResetStaging sets, so a change to a default has to
// be made in both places.
bool CSpawner::sbStagedActiveOnFoot = true;
bool CSpawner::sbStagedActiveSaucer = true;
bool CSpawner::sbStagedActiveMech = true;
CSpawner::MissionSpawnHook CSpawner::spMissionSpawnHook = nullptr;

// As with the mode flags, these defaults are repeated in CSpawnPoint::ResetStaging and must match
// it.
bool CSpawnPoint::sbStagedRespectDonut = true;
bool CSpawnPoint::sbStagedNoDespawnUntilDeath = false;
bool CSpawnPoint::sbStagedAlwaysRegenerate = false;
bool CSpawnPoint::sbStagedDontFindGround = false;
bool CSpawnPoint::sbStagedRespectCaps = false;

namespace {

constexpr float kGroundProbeUp = 1.0f;
// Measured from the starting position, not from the raised start of the probe. The probe length
// passed on is therefore 1 + 10 = 11.
constexpr float kGroundProbeDown = 10.0f;
constexpr float kInteractableRadius = 5.0f;

CPlayer* spawnerPlayerAt(int player)
{
    // The index is checked against the array size as well as the player count, so a negative or
    // too large index gives null instead of a read outside the list.
    return player >= 0 && player < CPlayerManager::kMaxPlayers && player < CPlayerManager::smiNumPlayers
               ? CPlayerManager::smapPlayerList[player]
               : nullptr;
}

CPropArchetype* spawnerConcrete(CBasePropArchetype* archetype)
{
    return archetype ? archetype->GetNextArchetype() : nullptr;
}

} // namespace

// ---- CSpawner ----

bool CSpawner::CapFull(CHeatManager::EHeatType type)
{
    CHeatManager* heat = CHeatManager::Instance();
    // Without a heat manager there is no cap to hit, so this counts as room.
    if (!heat || !heat->IsCapHit(type))
        return false;
    // The despawn is a side effect of this test. With sbSpawnAllInOuterRadius set the test stops
    // before it, so nothing is removed and the type is simply reported full.
    if (sbSpawnAllInOuterRadius || !heat->DespawnBehind(type))
        return true;
    // The cap is asked again because removing one object need not be enough: with 12 objects under
    // a cap of 10, 11 are left and the type is still full.
    return heat->IsCapHit(type);
}

// The index refers to the list of all players, so the method first looks for the same player among
// the local ones; only a local player has a camera to take the direction from. The result stays
// zero when no direction can be had, so callers must cope with a zero vector.
void CSpawner::CalcDonutFwd(Qorv::Vector3& out, int player)
{
    out = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    CHeatManager* heat = CHeatManager::Instance();
    CLocalPlayer* local = nullptr;
    // An index out of range is compared as null. It matches nothing, because empty local entries
    // are skipped first.
    for (int i = 0; i < CPlayerManager::smiNumLocalPlayers; ++i)
        if (CPlayerManager::smapLocalPlayerList[i] &&
            static_cast<CPlayer*>(CPlayerManager::smapLocalPlayerList[i]) ==
                (player >= 0 && player < CPlayerManager::kMaxPlayers ? CPlayerManager::smapPlayerList[player]
                                                                     : nullptr))
            local = CPlayerManager::smapLocalPlayerList[i];
    // A local player whose current camera is missing keeps the zero vector; the velocity branch
    // below is not tried as a fallback.
    if (local && !(heat && heat->IsDonutOrientedTowardMovement()))
    {
        if (const CCamera* camera = local->GetCamera(local->GetCurrentCameraType()))
            out = camera->mData.mLookAt - camera->mData.mPosition;
    }
    else if (player >= 0 && player < CPlayerManager::kMaxPlayers && CPlayerManager::smapPlayerList[player])
    {
        if (CGameOidLocalAvatar* avatar = CPlayerManager::smapPlayerList[player]->GetCurrentAvatar())
            avatar->GetVelocity(out);
    }
    // Flattening shortens the vector: a view direction of (3, -4, 0) becomes (3, 0, 0), and one
    // straight down becomes zero.
    out.y = 0.0f;
}

// The result reads the opposite way from what the name suggests: false lets the derived spawner go
// on, true ends its turn. One player in a matching mode is enough, and with no players at all the
// result is true.
bool CSpawner::_spawn()
{
    for (int i = 0; i < CPlayerManager::smiNumPlayers && i < CPlayerManager::kMaxPlayers; ++i)
    {
        const CPlayer* player = CPlayerManager::smapPlayerList[i];
        if (!player)
            continue;
        const CPlayer::EAvatarMode mode = player->GetAvatarMode();
        // An avatar mode other than these three gives 0, which matches no bit, so such a player
        // never activates a spawner.
        const uint32_t flag = mode == CPlayer::kAvatarModeZeth    ? kActiveOnFoot
                              : mode == CPlayer::kAvatarModeUfo   ? kActiveSaucer
                              : mode == CPlayer::kAvatarModeGorbo ? kActiveMech
                                                                  : 0u;
        if (muModeFlags & flag)
            return false;
    }
    return true;
}

// Takes the sign of the dot product of dir with the offset from player to pos. With the player at
// the origin and pos at (10, 0, 0), dir (-1, 0, 0) gives -10 and passes, (1, 0, 0) gives 10 and
// fails. Moving exactly sideways gives 0 and passes. For a missing player the offset is taken from
// the world origin.
bool CSpawner::_headingTowardZeth(const Qorv::Vector3& pos, const Qorv::Vector3& dir, int player)
{
    const CPlayer* p = spawnerPlayerAt(player);
    const Qorv::Vector3 from = pos - (p ? p->GetCharacterPos() : Qorv::Vector3(0.0f, 0.0f, 0.0f));
    return from.x * dir.x + from.y * dir.y + from.z * dir.z <= 0.0f;
}

bool CSpawner::_headingTowardAnyNearbyPlayer(const Qorv::Vector3& pos, const Qorv::Vector3& dir,
                                             const CHeatManager::EHeatType& type)
{
    // The heat manager is optional here: without one, heading toward some player is enough, and
    // the donut position is not looked at.
    const CHeatManager* heat = CHeatManager::Instance();
    for (int i = 0; i < CPlayerManager::smiNumPlayers && i < CPlayerManager::kMaxPlayers; ++i)
        if (CPlayerManager::smapPlayerList[i] && _headingTowardZeth(pos, dir, i) &&
            (!heat || heat->CalcPlayerDonutPos(i, pos, type) != 2))
            return true;
    return false;
}

bool CSpawner::_setGroundHeightAt(Qorv::Vector3& pos)
{
    const CWaterHeightManager* water = CWaterHeightManager::Instance();
    // The water height is the lowest result possible: ground found below it is ignored. With water
    // at 0, a hit at 5 gives 5 and a hit at -3 gives 0.
    float height = water ? water->GetWaterHeight(pos.x, pos.z) : CWaterHeightManager::kDefaultSeaLevel;
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    ++suGroundProbeCount;
    // The probe starts 1 above pos, so a position placed slightly under the surface still finds
    // it. When nothing is hit, the water is used if pos is at most 10 above it: with water at 0, a
    // height of 8 is moved to 0 and a height of 12 fails. A position below the water also ends up
    // on the surface.
    if (ISect::DoGroundISect(pos, hit, normal, nullptr, kGroundProbeUp, kGroundProbeUp + kGroundProbeDown, 0, nullptr))
    {
        if (hit.y > height)
            height = hit.y;
    }
    else if (pos.y - height > kGroundProbeDown)
        return false;
    pos.y = height;
    return true;
}

// Two grid queries look for objects, then the local players' avatars are tested by distance.
// Remote players are not tested here.
bool CSpawner::_isAreaClearForSpawn(const Qorv::Vector3& pos, CBasePropArchetype* archetype)
{
    const CPropArchetype* type = spawnerConcrete(archetype);
    // An archetype without a parameter block is tested as if its extents were 1 on each axis.
    const Qorv::Vector3 extents =
        type && type->mpParamBlock ? type->mpParamBlock->mCollisionExtents : Qorv::Vector3(1.0f, 1.0f, 1.0f);
    if (CSpacialManager* grid = CSpacialManager::Instance())
    {
        // One entry is enough, since only whether something was found matters. The array can be
        // used for the second query because the first one returns unless it is empty.
        Qorv::FixedArray<void*, 1> found;
        ++suGridQueryCount;
        grid->FindObjects(found, CSpacialManager::kProp, pos, extents, nullptr, nullptr);
        if (found.GetCount() > 0)
            return false;
        ++suGridQueryCount;
        grid->FindObjects(found, CSpacialManager::kHeatSpawnedProp, pos, extents, nullptr, nullptr);
        if (found.GetCount() > 0)
            return false;
    }
    // This is a squared length, so it is compared with squared distances and no root is needed.
    // With the default extents it is 3; an avatar of size 1 then blocks the spot when its squared
    // horizontal distance is under 4, that is, nearer than 2. Height differences between avatar
    // and spot do not count.
    const float reach = extents.x * extents.x + extents.y * extents.y + extents.z * extents.z;
    for (int i = 0; i < CPlayerManager::smiNumLocalPlayers; ++i)
    {
        const CLocalPlayer* local = CPlayerManager::smapLocalPlayerList[i];
        const CGameOidLocalAvatar* avatar = local ? local->GetLocalAvatar() : nullptr;
        if (!avatar)
            continue;
        Qorv::Vector3 at;
        avatar->GetProvidedPos(at);
        const float dx = at.x - pos.x;
        const float dz = at.z - pos.z;
        const float r = avatar->GetISectSize();
        if (dx * dx + dz * dz < reach + r * r)
            return false;
    }
    return true;
}

CInteractable* CSpawner::_getInteractable(const Qorv::Vector3& pos, CBasePropArchetype* archetype)
{
    const CPropArchetype* type = spawnerConcrete(archetype);
    // Only an archetype whose visual part is an AI archetype can use an interactable; any other
    // gets null, and the caller spawns at its own position.
    if (!type || !type->mpVisualArchetype)
        return nullptr;
    const auto* ai = static_cast<const CAnimObjectAIArchetype*>(
        type->mpVisualArchetype->GetAs(&CAnimObjectAIArchetype::s_ClassInfo));
    return ai ? CInteractable::FindNearbyFreeInteractable(pos, kInteractableRadius, false, ai) : nullptr;
}

void CSpawner::_setUpSpawned(CGameOidProp* prop, CInteractable* interactable)
{
    // Objects that are not AIs need none of this setup and are left as they were made.
    auto* ai = static_cast<CGameOidAI*>(prop->GetAs(&CGameOidAI::s_ClassInfo));
    if (!ai)
        return;
    ai->SetWanderNavigationMesh(mpNavigationMesh);
    // Popping in claims the spot: a pose alone would leave it free, and the
    // next spawn would be put on the same spot, skipping the clear test.
    if (interactable)
        if (auto* human = static_cast<CGameOidAIHuman*>(prop->GetAs(&CGameOidAIHuman::s_ClassInfo)))
            human->PopToInteraction(interactable);
}

uint32_t CSpawner::_onPostStuff()
{
    const uint32_t result = CLocator::_onPostStuff();
    if (result != 0)
        return result;
    // The mode bits are rebuilt from the staging flags while the union bit is kept. With on foot
    // switched off, a union member ends up with 0x2 + 0x4 + 0x8 = 0xE.
    muModeFlags = (muModeFlags & kUnionMember) | (sbStagedActiveOnFoot ? kActiveOnFoot : 0u) |
                  (sbStagedActiveSaucer ? kActiveSaucer : 0u) | (sbStagedActiveMech ? kActiveMech : 0u);
    return 0;
}

uint32_t CSpawner::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    // Until this step the field holds an unresolved reference, so it must not be used as a mesh
    // earlier. A reference to an object of another class becomes null with a warning, and loading
    // goes on.
    void* named = mpNavigationMesh;
    mpNavigationMesh = ObjectReferenceAs<CNavigationMesh>(named);
    if (named && !mpNavigationMesh)
        Qorv::Log::Warning("Heat", "\"%s\": \"Navigation Mesh\" names no navigation mesh; it counts as unset",
                           GetName());
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The mode labels write to static flags, the mesh to an offset inside each object. The class has
// virtual functions and so is not standard layout, which is why the offsetof warning is switched
// off around this method.
void CSpawner::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Active in Zeth Mode", &sbStagedActiveOnFoot);
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Active in Saucer Mode", &sbStagedActiveSaucer);
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Active in Gorbo Mode", &sbStagedActiveMech);
    l.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Navigation Mesh",
                     static_cast<unsigned int>(offsetof(CSpawner, mpNavigationMesh)));
    // The class is attached by property name, so this has to follow the line that adds the
    // property, and both strings must stay the same.
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Navigation Mesh", CNavigationMesh::s_ClassInfo.GetName());
}
#pragma GCC diagnostic pop

// A level's flush may destroy the spawner before what it made.
CSpawner::~CSpawner()
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->ForgetSpawner(this);
}

// ---- CSpawnPoint ----

CSpawnPoint::CSpawnPoint() : muTextureCounter(static_cast<uint8_t>(Qorv::urand(3)))
{}

CSpawnPoint::~CSpawnPoint()
{
    // This runs before the base destructor, so the point leaves the heat manager's list before
    // ForgetSpawner is called for it.
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->UnregisterSpawnPoint(this);
}

void CSpawnPoint::RegeneratePoints(int, unsigned int count)
{
    // Clamped at 0 because the count is unsigned: objects made by a direct ForceSpawn call are not
    // counted here, and giving back more than was taken would wrap to a huge number and stop the
    // point for good.
    muLiveCount = count < muLiveCount ? muLiveCount - count : 0;
}

void CSpawnPoint::PostInit()
{
    // The placed position is stored first, so it remains in use when the ground search is switched
    // off or finds nothing.
    GetProvidedPos(mSpawnPos);
    if (muOptions & kDontFindGround)
        return;
    Qorv::Vector3 pos = mSpawnPos;
    if (_setGroundHeightAt(pos))
        mSpawnPos = pos;
}

bool CSpawnPoint::_spawn()
{
    // True here means no player is in a mode this point serves. It is passed on as work done, not
    // as a spawn.
    if (CSpawner::_spawn())
        return true;
    // The timer is started only after a successful spawn, so a turn refused by a later test can be
    // tried again on the next turn without waiting for the interval.
    if (muLiveCount >= muNumberToSpawn || mSpawnTimer.IsRunning())
        return false;
    CHeatManager* heat = CHeatManager::Instance();
    Qorv::Vector3 pos = mSpawnPos;
    // Looked up before the position tests, because an interactable moves the spawn to its own
    // place and the donut must be tested there.
    CInteractable* interactable = _getInteractable(pos, mpArchetype);
    if (interactable)
        pos = interactable->GetPosition();
    // A point that respects the donut cannot spawn without a heat manager, since nothing could
    // answer the question.
    if ((muOptions & kRespectDonut) && !(heat && heat->IsInPlayerSpawnRegion(pos, meHeatType, sbSpawnAllInOuterRadius)))
        return false;
    // A free interactable stands in for the clearance test; _setUpSpawned then claims it.
    if (!interactable && !_isAreaClearForSpawn(pos, mpArchetype))
        return false;
    // Without "Respect Caps" the test still makes room behind the players.
    if (CapFull(meHeatType) && (muOptions & kRespectCaps))
        return false;
    // Only a made object takes a slot: a failed spawn would never give it back.
    if (!ForceSpawn((muOptions & kNoDespawnUntilDeath) != 0, interactable))
        return false;
    // The count and the timer are changed here and not in ForceSpawn, so a direct call to
    // ForceSpawn neither uses up a slot nor delays the next regular spawn.
    ++muLiveCount;
    mSpawnTimer.Start();
    return true;
}

CGameOidProp* CSpawnPoint::ForceSpawn(bool lockUntilDeath, CInteractable* interactable)
{
    CHeatManager* heat = CHeatManager::Instance();
    if (!heat || !mpArchetype)
        return nullptr;
    Qorv::Quat rot;
    GetProvidedRot(rot);
    const Qorv::Vector3 pos = interactable ? interactable->GetPosition() : mSpawnPos;
    // The point passes itself as the spawner, which is how the heat manager knows whose
    // RegeneratePoints to call when the object goes.
    CGameOidProp* prop = heat->SpawnProp(mpArchetype, pos, rot, muTextureCounter, this, lockUntilDeath,
                                         (muOptions & kAlwaysRegenerate) != 0, true, -1);
    if (!prop)
        return nullptr;
    _setUpSpawned(prop, interactable);
    // A locked spawn the mission cannot keep would outlive the mission with
    // its lock held: it goes at once instead.
    if (lockUntilDeath && spMissionSpawnHook && !spMissionSpawnHook(prop))
    {
        Qorv::Log::Warning("Heat", "spawn point \"%s\": the mission keeps no more spawns; the spawn is removed",
                           GetName());
        // With 2 alive, the count goes to 3 and the removal brings it back to 2. The null result
        // then keeps _spawn from counting this object.
        ++muLiveCount; // the removal gives back a slot this spawn never took
        heat->ForceDespawn(prop);
        return nullptr;
    }
    return prop;
}

// When cull is set, the sphere is left unwritten and must not be read. The radius matches the one
// DebugRender draws.
void CSpawnPoint::GetDebugCullSphere(Qorv::Sphere& sphere, bool& cull)
{
    cull = !gbNewDebug_Render_SpawnAreas;
    if (cull)
        return;
    GetProvidedPos(sphere.mCenter);
    sphere.mfRadius = 0.5f;
}

void CSpawnPoint::DebugRender()
{
    if (!gbNewDebug_Render_SpawnAreas)
        return;
    Qorv::Vector3 pos;
    // This is the placed position. It can differ from mSpawnPos, which PostInit may have moved to
    // the ground or the water.
    GetProvidedPos(pos);
    Qorv::GfxDebug::SetupState();
    NavigationManager::LoadDebugView();
    Qorv::GfxDebug::SetColor(Qorv::Color(0, 255, 0, 255));
    Qorv::GfxDebug::DrawSphere(pos, 0.5f, 6);
    Qorv::GfxDebug::RestoreState();
}

uint32_t CSpawnPoint::_onPostStuff()
{
    const uint32_t result = CSpawner::_onPostStuff();
    if (result != 0)
        return result;
    muOptions = static_cast<uint8_t>(
        (sbStagedRespectDonut ? kRespectDonut : 0) | (sbStagedNoDespawnUntilDeath ? kNoDespawnUntilDeath : 0) |
        (sbStagedAlwaysRegenerate ? kAlwaysRegenerate : 0) | (sbStagedDontFindGround ? kDontFindGround : 0) |
        (sbStagedRespectCaps ? kRespectCaps : 0));
    // A point may skip the donut test only if its spawns are held until death. With only "Respect
    // Caps" set, 0x10 becomes 0x11; with "No Despawning Until Death" set, the options stay as
    // read.
    if (!(muOptions & (kRespectDonut | kNoDespawnUntilDeath)))
        muOptions |= kRespectDonut;
    return 0;
}

uint32_t CSpawnPoint::_onLink()
{
    const uint32_t result = CSpawner::_onLink();
    if (result != 0)
        return result;
    // As with the mesh, the field holds an unresolved reference until now. A missing archetype is
    // an error only if there is something to spawn; with a number of 0 the point links with a null
    // archetype, which ForceSpawn checks for.
    void* named = mpArchetype;
    mpArchetype = ObjectReferenceAs<CBasePropArchetype>(named);
    if (mpArchetype || muNumberToSpawn == 0)
        return 0;
    Qorv::Log::Error("Heat", "spawn point \"%s\" has \"Number To Spawn\" %u but no \"Spawn Archetype\"", GetName(),
                     muNumberToSpawn);
    return static_cast<uint32_t>(-1);
}

uint32_t CSpawnPoint::_onInit()
{
    const uint32_t result = CSpawner::_onInit();
    if (result != 0)
        return result;
    mSpawnTimer.SetDuration(CGameClockTimer::SecondsToMs(mfInterval));
    // Needs the archetype that _onLink resolved. It can be null here for a point with nothing to
    // spawn.
    meHeatType = CHeatManager::GetHeatTypeFromArchetype(mpArchetype);
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->RegisterSpawnPointForInit(this);
    return 0;
}

void CSpawnPoint::_onEnable()
{
    CSpawner::_onEnable();
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->RegisterSpawnPoint(this);
}

void CSpawnPoint::_onDisable()
{
    CSpawner::_onDisable();
    // The destructor unregisters too, so a point that is disabled and then destroyed makes this
    // call twice; UnregisterSpawnPoint has to allow for that.
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->UnregisterSpawnPoint(this);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSpawnPoint::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CSpawnPoint;
    Qorv::PropertyList& l = sPropertyList;
    // The first entry is an inherited field, listed here at its offset within CSpawnPoint. The two
    // reference entries also name the class they accept.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(P, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Spawn Archetype", offsetof(P, mpArchetype),
         CBasePropArchetype::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInt, "Number To Spawn", offsetof(P, muNumberToSpawn)},
        {Qorv::kPropertyTypeFloat, "Time Interval of Spawning", offsetof(P, mfInterval)},
    };
    l.AddNewProperties(fields);
    // The options are packed as bits in muOptions, so there is no separate bool in the object to
    // write to. They go through the staging flags, and _onPostStuff packs them.
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Respect Donut", &sbStagedRespectDonut);
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "No Despawning Until Death", &sbStagedNoDespawnUntilDeath);
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Always Regenerate On Despawn", &sbStagedAlwaysRegenerate);
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Don't Find Ground", &sbStagedDontFindGround);
    l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Respect Caps", &sbStagedRespectCaps);
}
#pragma GCC diagnostic pop
