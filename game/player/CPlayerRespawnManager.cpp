/*
 * Takes local players from death back to play. A player's death event starts a countdown in its
 * record, and Update moves the record from dying through death end to respawning. The fade-out
 * then ends in _onFadeOutDone, which fades back in and places the avatar; a forced respawn skips
 * the fade-out. Init must come before AddLocalPlayer, and Shutdown must run while the added
 * players still exist, because the destructor asks them for their event ids.
 */
#include "game/player/CPlayerRespawnManager.h"

#include <initializer_list>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Quat.h"
#include "engine/core/system/Agent.h"
#include "engine/core/system/CallTrace.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/media/CCutscene.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/visual/ViewFadeManager.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/CMissionManager.h"
#include "game/player/CCameraAvatar.h"
#include "game/player/CCameraTransition.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/ai/CLocatorPropManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/world/CLandingPad.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/Log.h"

CPlayerRespawnManager* CPlayerRespawnManager::spInstance = nullptr;

// Carries no player: its end is reported for the whole manager, and _onFadeOutDone picks the
// records by their state.
class CPlayerRespawnManager::FadeOutAgent : public Qorv::Agent
{
public:
    // The manager may be gone by the time the fade ends.
    void Do(void*) override
    {
        if (CPlayerRespawnManager* manager = CPlayerRespawnManager::Instance())
            manager->_onFadeOutDone();
    }
};

namespace {

// End colour of the fades that give the view back to the player.
const Qorv::Color kRespawnClear(0, 0, 0, 0);

// The world block's respawn timings and colour; without a block the deaths
// end at once and the fades are instant.
struct SRespawnTimings
{
    Qorv::Color mFadeColour{255, 255, 255, 255};
    float mfZethDeath = 0.0f;
    float mfSaucerDeath = 0.0f;
    // A second wait, after the death time and before the fade-out.
    float mfRespawn = 0.0f;
    float mfFadeOut = 0.0f;
    float mfFadeIn = 0.0f;
};

// Read afresh by each caller, so a world block that appears, changes or goes away counts from the
// next call on.
SRespawnTimings respawnTimings()
{
    SRespawnTimings timings;
    if (const CParamBlockWorld* world = CParamBlockWorld::spInstance)
    {
        timings.mFadeColour = world->mDeathFadeOutColor;
        timings.mfZethDeath = world->mfZethDeathTime;
        timings.mfSaucerDeath = world->mfSaucerDeathTime;
        timings.mfRespawn = world->mfDefaultPlayerRespawnTime;
        timings.mfFadeOut = world->mfRespawnFadeOutTime;
        timings.mfFadeIn = world->mfRespawnFadeInTime;
    }
    return timings;
}

// Null without a registry, for an unknown name, or when the named object is not a
// CPlacedLocatable.
CPlacedLocatable* respawnNamedLocatable(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* named = registry ? registry->GetObjectByName(name) : nullptr;
    return named ? static_cast<CPlacedLocatable*>(named->GetAs(&CPlacedLocatable::s_ClassInfo)) : nullptr;
}

// Position and yaw of the point; without one, the fallback position and yaw 0.
void respawnPlacement(const CPlacedLocatable* point, const Qorv::Vector3& fallback, Qorv::Vector3& pos, float& yaw)
{
    if (!point)
    {
        pos = fallback;
        yaw = 0.0f;
        return;
    }
    Qorv::Quat rot;
    point->GetProvidedPos(pos);
    point->GetProvidedRot(rot);
    yaw = Qorv::muGetYawFromQuat(rot);
}

Qorv::Vector3 respawnAvatarPos(const CPlayer* player)
{
    return player ? player->GetCharacterPos() : Qorv::Vector3(0.0f, 0.0f, 0.0f);
}

// A prop whose position lies in the query box on every axis (its own box may
// reach further).
bool respawnPropInBox(const void* object, CSpacialManager::EClientType, const Qorv::Vector3& centre,
                      const Qorv::Vector3& half, void*)
{
    Qorv::Vector3 pos;
    static_cast<const CGameOidProp*>(object)->GetProvidedPos(pos);
    return pos.x >= centre.x - half.x && pos.x <= centre.x + half.x && pos.y >= centre.y - half.y &&
           pos.y <= centre.y + half.y && pos.z >= centre.z - half.z && pos.z <= centre.z + half.z;
}

} // namespace

// Unregisters with the same callback and manager pointer that AddLocalPlayer registered; a death
// event arriving later would otherwise reach a deleted manager.
CPlayerRespawnManager::~CPlayerRespawnManager()
{
    for (int i = 0; i < miNumRecords; ++i)
        if (maRecords[i].mpPlayer)
            Qorv::UnregisterForEvent(maRecords[i].mpPlayer->GetPlayerDeathEventID(), _onPlayerDeathEvent, this);
}

// Replaces a manager that already exists. The new one has no records, so the players must be added
// again.
void CPlayerRespawnManager::Init()
{
    Qorv::CallTrace::Record("CPlayerRespawnManager::Init");
    delete spInstance;
    spInstance = new CPlayerRespawnManager();
}

void CPlayerRespawnManager::Shutdown()
{
    Qorv::CallTrace::Record("CPlayerRespawnManager::Shutdown");
    delete spInstance;
    spInstance = nullptr;
}

// Returns false without a manager, without a player, or when the records are full. Records keep
// the order of these calls, and that order is the index SetRespawnPoint takes. Add a player once
// only, since each call takes a new record.
bool CPlayerRespawnManager::AddLocalPlayer(CLocalPlayer* player)
{
    Qorv::CallTrace::Record("CPlayerRespawnManager::AddLocalPlayer", player ? player->GetLocalPlayerIndex() : -1);
    CPlayerRespawnManager* manager = spInstance;
    if (!manager || !player)
        return false;
    if (manager->miNumRecords == kMaxRecords)
    {
        Qorv::Log::Warning("Respawn", "player %d: all %d respawn records are in use", player->GetPlayerId(),
                           kMaxRecords);
        return false;
    }
    SLocalPlayer& record = manager->maRecords[manager->miNumRecords++];
    record.mpPlayer = player;
    record.mfTimer = 0.0f;
    record.mZethRespawnPoint.SetPointer(nullptr);
    record.mUfoRespawnPoint.SetPointer(nullptr);
    record.meState = kStateAlive;
    record.mbHeld = false;
    record.mbForced = false;
    // Registered last, when the record is complete enough for a death event to use.
    Qorv::RegisterForEvent(player->GetPlayerDeathEventID(), _onPlayerDeathEvent, manager);
    return true;
}

// The pointer handed to RegisterForEvent comes back here as the manager.
void CPlayerRespawnManager::_onPlayerDeathEvent(Qorv::Event& event, void* manager)
{
    OnPlayerDeath(event, static_cast<CPlayerRespawnManager*>(manager));
}

void CPlayerRespawnManager::OnPlayerDeath(Qorv::Event& event, CPlayerRespawnManager* manager)
{
    if (!manager)
        return;
    for (int i = 0; i < manager->miNumRecords; ++i)
    {
        SLocalPlayer& record = manager->maRecords[i];
        // Matched by address, so the event's sender must be the very pointer given to
        // AddLocalPlayer. Deaths from other senders change nothing.
        if (static_cast<void*>(record.mpPlayer) != event.mpSender)
            continue;
        // The earlier state is not looked at: a new death event puts any record back to dying with
        // a full timer.
        record.meState = kStateDying;
        const SRespawnTimings world = respawnTimings();
        // Only the saucer mode uses the saucer's death time; all other modes use the alien's.
        record.mfTimer =
            record.mpPlayer->GetAvatarMode() == CPlayer::kAvatarModeUfo ? world.mfSaucerDeath : world.mfZethDeath;
        return;
    }
}

// The index counts records in the order they were added, not player ids. Out-of-range indices and
// other modes are ignored, and a null point clears the entry so that the respawn falls back to its
// default place.
void CPlayerRespawnManager::SetRespawnPoint(int playerIndex, CPlayer::EAvatarMode mode, CPlacedLocatable* point)
{
    if (playerIndex < 0 || playerIndex >= miNumRecords)
        return;
    if (mode == CPlayer::kAvatarModeZeth)
        maRecords[playerIndex].mZethRespawnPoint.SetPointer(point);
    else if (mode == CPlayer::kAvatarModeUfo)
        maRecords[playerIndex].mUfoRespawnPoint.SetPointer(point);
}

void CPlayerRespawnManager::ResetPlayerSpawning()
{
    // With no mode set, _respawnPlayer goes by the type of the avatar that died.
    meRespawnMode = CPlayer::kAvatarModeNone;
    for (int i = 0; i < miNumRecords; ++i)
    {
        maRecords[i].mZethRespawnPoint.SetPointer(nullptr);
        maRecords[i].mUfoRespawnPoint.SetPointer(nullptr);
    }
}

// Makes each player who is not alive due at once: with the timer at 0, the next Update outside a
// cutscene respawns it without a fade-out. It also releases records held after a failed mission.
void CPlayerRespawnManager::ForcePlayerRespawn()
{
    const SRespawnTimings world = respawnTimings();
    for (int i = 0; i < miNumRecords; ++i)
    {
        SLocalPlayer& record = maRecords[i];
        if (record.meState == kStateAlive)
            continue;
        // A fade already under way is turned back; its end no longer respawns anyone.
        if (record.meState == kStateRespawning && record.mpPlayer)
            ViewFadeManager::Fade(record.mpPlayer->GetView(), world.mFadeColour, kRespawnClear, world.mfFadeOut,
                                  nullptr);
        // Leaving kStateRespawning is what makes _onFadeOutDone pass this record over.
        record.meState = kStateDeathEnd;
        record.mfTimer = 0.0f;
        record.mbForced = true;
        record.mbHeld = false;
    }
}

void CPlayerRespawnManager::Update(float dt)
{
    Qorv::CallTrace::Record("CPlayerRespawnManager::Update");
    if (spInstance)
        spInstance->_update(dt);
}

void CPlayerRespawnManager::_update(float dt)
{
    // The timers stand still during a cutscene and go on from the same value afterwards.
    if (CCutscene::GetActiveCutscene())
        return;
    const SRespawnTimings world = respawnTimings();
    for (int i = 0; i < miNumRecords; ++i)
    {
        SLocalPlayer& record = maRecords[i];
        // A respawning record waits for its fade to end, not for a timer, and a held one waits for
        // ForcePlayerRespawn.
        if ((record.meState != kStateDying && record.meState != kStateDeathEnd) || record.mbHeld)
            continue;
        record.mfTimer -= dt;
        if (record.mfTimer > 0.0f)
            continue;
        // Each state has its own wait, and time overshot in the first is not carried into the
        // second. With a death time of 2, a respawn time of 1 and steps of 0.5, the fourth update
        // ends the dying state and the sixth starts the respawn. With both times 0 it still takes
        // two updates.
        if (record.meState == kStateDying)
        {
            record.meState = kStateDeathEnd;
            record.mfTimer = world.mfRespawn;
            if (CMissionManager::IsInAMission() && CMissionManager::IsMissionFailOnDeath())
            {
                CMissionManager::RequestFailCurrentMission();
                // The failed mission now decides what follows, so the countdown must not respawn
                // the player on its own.
                record.mbHeld = true;
            }
            continue;
        }
        record.meState = kStateRespawning;
        // The flag is cleared here so that the player's next death gets its normal fade again.
        if (record.mbForced)
        {
            record.mbForced = false;
            _respawnPlayer(record);
        }
        else
        {
            ViewFadeManager::Fade(record.mpPlayer->GetView(), world.mFadeColour, world.mfFadeOut, new FadeOutAgent());
        }
    }
}

// Any fade's end serves every record in kStateRespawning. If two players are fading, the first end
// respawns both, and the second finds them alive and does nothing.
void CPlayerRespawnManager::_onFadeOutDone()
{
    const SRespawnTimings world = respawnTimings();
    for (int i = 0; i < miNumRecords; ++i)
    {
        SLocalPlayer& record = maRecords[i];
        if (record.meState != kStateRespawning)
            continue;
        ViewFadeManager::Fade(record.mpPlayer->GetView(), world.mFadeColour, kRespawnClear, world.mfFadeIn, nullptr);
        _respawnPlayer(record);
    }
}

// Shared end of the forced and the faded path. The record is back to alive before the avatar is
// placed. The shared avatar manager must exist, as its instance is used unchecked here and in the
// methods below.
void CPlayerRespawnManager::_respawnPlayer(SLocalPlayer& record)
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->SetPlayerRespawned();
    if (CLocatorPropManager* locators = CLocatorPropManager::Instance())
        locators->SetDespawnImmediate();
    record.mbHeld = false;
    record.mfTimer = -1.0f;
    record.meState = kStateAlive;

    CLocalPlayer* player = record.mpPlayer;
    // A set respawn mode outranks the avatar the player died in. Without one, only an alien or a
    // saucer leads to a placement.
    if (meRespawnMode == CPlayer::kAvatarModeZeth)
        _respawnAsZeth(record);
    else if (meRespawnMode == CPlayer::kAvatarModeUfo)
        _respawnAsUFO(record);
    else if (const CGameOidLocalAvatar* dead = player->GetCurrentAvatar())
    {
        if (dead->GetGameOidType() == CGameOid::kTagZeth)
            _respawnAsZeth(record);
        else if (dead->GetGameOidType() == CGameOid::kTagUfo)
            _respawnAsUFO(record);
    }

    // Covers a saucer that is still without health after the player's own respawn, for instance
    // when the player came back on foot away from a pad.
    const CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo();
    if (ufo && ufo->GetHealth() <= 0.0f)
        _respawnUFO();
}

// Takes the record's own point, else the landing pad closest to the player, else the player's
// present position with yaw 0. At a pad with a usable saucer the alien is dropped off by it under
// the transition camera; otherwise it simply stands at the place.
void CPlayerRespawnManager::_respawnAsZeth(SLocalPlayer& record)
{
    CLocalPlayer* player = record.mpPlayer;
    CGameOidZeth* zeth = player->GetZeth();
    if (!zeth)
    {
        Qorv::Log::Warning("Respawn", "player %d has no alien to respawn", player->GetPlayerId());
        return;
    }
    const Qorv::Vector3 here = respawnAvatarPos(player);
    CPlacedLocatable* point = record.mZethRespawnPoint.GetPointer();
    if (!point)
        point = CLandingPad::FindClosestUFOLandingPad(here);
    // A point set through SetRespawnPoint may itself be a landing pad, and then gets the drop-off
    // too.
    const bool atPad = point && point->GetAs(&CLandingPad::s_ClassInfo);
    Qorv::Vector3 pos;
    float yaw = 0.0f;
    respawnPlacement(point, here, pos, yaw);
    // Cleared before anything is placed, so that the avatar does not appear among props or inside
    // the mech.
    _clearRespawnArea(pos);

    CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    CGameOidUfo* ufo = shared->GetUfo();
    // Without a saucer (switched off) nothing drops the alien off: it stands at the pad.
    if (atPad && shared->IsSwitchToUfoAllowed() && ufo)
    {
        if (player->GetAvatarMode() != CPlayer::kAvatarModeZeth)
            player->SetAvatarMode(CPlayer::kAvatarModeZeth);
        // Saucer and alien get the same position, yaw and respawn type, which keeps the drop-off
        // in one place.
        ufo->Respawn(pos, yaw, CGameOidLocalAvatar::kRespawnAtLandingPad);
        zeth->Respawn(pos, yaw, CGameOidLocalAvatar::kRespawnAtLandingPad);
        if (CCamera* camera = player->GetCamera(CLocalPlayer::kCameraTransition))
            if (auto* transition = static_cast<CCameraTransition*>(camera->GetAs(&CCameraTransition::s_ClassInfo)))
            {
                Qorv::Vector3 heading;
                Qorv::muGetHeadingVecFromYaw(heading, yaw);
                transition->SetCameraTarget(zeth);
                // Behind the pad against the heading, and raised. With pos (10, 0, 20), heading
                // (0, 0, 1), an XZ offset of 8 and a Y offset of 3, the camera stands at (10, 3,
                // 12).
                transition->mData.mPosition =
                    Qorv::Vector3(pos.x - heading.x * ufo->GetExitCamXZOffset(), pos.y + ufo->GetExitCamYOffset(),
                                  pos.z - heading.z * ufo->GetExitCamXZOffset());
            }
        // Switched only after target and position are set, because the switch snaps with no blend
        // time to hide a late move.
        player->SwitchCam(CLocalPlayer::kCameraTransition, 0.0f, true);
        return;
    }
    if (player->GetAvatarMode() != CPlayer::kAvatarModeZeth)
        player->SetAvatarMode(CPlayer::kAvatarModeZeth);
    zeth->Respawn(pos, yaw, CGameOidLocalAvatar::kRespawnAtPoint);
    player->SwitchCam(CLocalPlayer::kCameraZeth, 0.0f, true);
    // Done after Respawn and SwitchCam: the alien must already have its new position and yaw, and
    // the current camera must be the one just chosen. Cameras of other classes are left alone.
    if (CCamera* camera = player->GetCamera(player->GetCurrentCameraType()))
        if (auto* avatarCamera = static_cast<CCameraAvatar*>(camera->GetAs(&CCameraAvatar::s_ClassInfo)))
            avatarCamera->SnapBehindAvatar();
}

// Takes the record's own point, else the level's named start, else the player's present position
// with yaw 0. Unlike the alien's respawn it looks for no landing pad and clears no area.
void CPlayerRespawnManager::_respawnAsUFO(SLocalPlayer& record)
{
    CLocalPlayer* player = record.mpPlayer;
    CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo();
    if (!ufo)
    {
        // A level without a saucer (or with it switched off) would leave the player without an avatar.
        Qorv::Log::Warning("Respawn", "player %d: no saucer to respawn in; respawning on foot", player->GetPlayerId());
        // This cannot loop, because _respawnAsZeth never calls back here.
        _respawnAsZeth(record);
        return;
    }
    CPlacedLocatable* point = record.mUfoRespawnPoint.GetPointer();
    if (!point)
        point = respawnNamedLocatable("LOC_UFOStartPos");
    Qorv::Vector3 pos;
    float yaw = 0.0f;
    respawnPlacement(point, respawnAvatarPos(player), pos, yaw);
    // The alien is reset as well, although the player goes on in the saucer.
    if (CGameOidZeth* zeth = player->GetZeth())
        zeth->ResetAvatar();
    player->SwitchCam(CLocalPlayer::kCameraUfo, 0.0f, true);
    if (player->GetAvatarMode() != CPlayer::kAvatarModeUfo)
        player->SetAvatarMode(CPlayer::kAvatarModeUfo);
    ufo->Respawn(pos, yaw, CGameOidLocalAvatar::kRespawnAtPoint);
}

// Brings back the saucer alone, with no change to any player's mode or camera. It does nothing
// while switching to the saucer is not allowed.
void CPlayerRespawnManager::_respawnUFO()
{
    CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    CGameOidUfo* ufo = shared->GetUfo();
    if (!ufo || !shared->IsSwitchToUfoAllowed())
        return;
    Qorv::Vector3 at;
    ufo->GetProvidedPos(at);
    CGameOidLocalAvatar::ERespawnType type = CGameOidLocalAvatar::kRespawnAtLandingPad;
    // Measured from where the saucer is now, not from the player.
    CPlacedLocatable* point = CLandingPad::FindClosestUFOLandingPad(at);
    if (!point)
    {
        point = respawnNamedLocatable("LOC_UFOStartPos");
        // Away from a pad the saucer uses the plain point type. If the named start is missing too,
        // it comes back where it is, with yaw 0.
        type = CGameOidLocalAvatar::kRespawnAtPoint;
    }
    Qorv::Vector3 pos;
    float yaw = 0.0f;
    respawnPlacement(point, at, pos, yaw);
    ufo->Respawn(pos, yaw, type);
}

// Kills the props in a cube around pos, whose sides are twice kClearHalfSize, then sends a nearby
// mech away. Props are judged by their position, not by their extent.
void CPlayerRespawnManager::_clearRespawnArea(const Qorv::Vector3& pos)
{
    if (CSpacialManager* grid = CSpacialManager::Instance())
    {
        const Qorv::Vector3 half(kClearHalfSize, kClearHalfSize, kClearHalfSize);
        // A death may destroy a neighbour at once outside the tick; while the
        // kills run, destruction waits for the frame's end as it does inside one.
        const bool wasLocked = CGameObject::IsEnableDisableLocked();
        CGameObject::LockEnableDisable(true);
        for (CSpacialManager::EClientType type : {CSpacialManager::kProp, CSpacialManager::kHeatSpawnedProp})
        {
            // A new array for each type, so props found in the first pass are not killed again in
            // the second. The search is finished before the first Die, so no kill runs in the
            // middle of a grid query.
            Qorv::FixedArray<void*, kMaxClearedPerType> found;
            grid->FindObjects(found, type, pos, half, respawnPropInBox, nullptr);
            for (int32_t i = 0; i < found.GetCount(); ++i)
                static_cast<CGameOidProp*>(found[i])->Die(kInflictorPlayer1);
        }
        // Puts back the earlier lock state instead of simply unlocking, since a caller inside the
        // tick may still rely on its own lock.
        CGameObject::LockEnableDisable(wasLocked);
    }
    CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    CGameOidGorbo* gorbo = shared->GetGorbo();
    if (!gorbo || !shared->IsSwitchToGorboAllowed())
        return;
    Qorv::Vector3 at;
    gorbo->GetProvidedPos(at);
    const Qorv::Vector3 d = at - pos;
    // Compares squares to save the root, so the constant must be a squared distance as well. An
    // offset of (3, 0, 4) gives 25, which stands for 5 units. Height counts too, and the mech is
    // respawned rather than killed.
    if (d.x * d.x + d.y * d.y + d.z * d.z <= kMechClearDistanceSqr)
        gorbo->ForceInstantRespawn();
}
