/*
 * Runs main gameplay: creates the managers a level needs, steps them each frame and takes them
 * down again. The constructor makes the services that must exist while the level loads, Init reads
 * the loaded properties and starts the world, players and listeners, and DeInit and the destructor
 * undo this in two stages. A frame's work is split over PreCollideUpdate, PostCollideUpdate and
 * GameRunUpdate, and the order of calls inside each matters. Static flags remember the prop fade
 * block, the ducked music and the started hypnotize sound so that each is undone once. The
 * cutscene and pause calls come in pairs.
 */
#include "game/state/CGameModeMain.h"

#include <cmath>
#include <cstddef>

#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "engine/input/ConsoleControls.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CCameraShakeManager.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hooks/SIniData.h"
#include "framework/hud/CHudManager.h"
#include "framework/motion/CMotionGroundState.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/motion/MotionManager.h"
#include "framework/net/NetGame.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/PlaceableClass.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/prop/CPickupManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CSun.h"
#include "framework/visual/ViewFadeManager.h"
#include "game/actors/CGameOid.h"
#include "game/ai/AIManager.h"
#include "game/ai/CLocatorPropManager.h"
#include "game/ai/CSpawnGroup.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/ai/behaviors/B_Distraction.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/ai/navigation/NavigationManager.h"
#include "game/bosses/behaviors/B_MechAttack.h"
#include "game/hud/CHudPromptManager.h"
#include "game/hud/CPauseMenu.h"
#include "game/hud/PopupHintSystem.h"
#include "game/main/CQEXSoundManager.h"
#include "game/missions/CQexLuaScriptModule.h"
#include "game/missions/mp/MPReferee.h"
#include "game/pickups/CAmmoManager.h"
#include "game/player/CPlayerRespawnManager.h"
#include "game/player/CWeaponManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/props/PropManager.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CMissionManager.h"
#include "game/state/CParamBlockWorld.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/state/NetQex.h"
#include "game/state/ProtoControls.h"
#include "game/state/QexIni.h"
#include "game/state/QexPhysics.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/MissileWarning.h"
#include "platform/Log.h"

namespace {

void* createOb()
{
    return new CGameModeMain();
}

bool postStuff(void*)
{
    return true;
}

// Each local player's ears carry a sensor body for the sound trigger zones.
constexpr float kListenerBodyRadius = 0.5f;
constexpr unsigned int kListenerBodyLayer = 22;

} // namespace

// Level streams that play make this game mode by name.
QORV_REGISTER_CLASS(CGameModeMain, createOb, postStuff)
QORV_REGISTER_PROPERTY_LIST(CGameModeMain)

bool CGameModeMain::sbBlockFadeInRequest = false;
// Set from Play to Stop, so that the per-frame update does not start the sound again while it is
// already started.
bool CGameModeMain::sbHypnotizeSoundStarted = false;
// Set while a duck that took hold still has to be released, which keeps each successful duck
// matched by one unduck.
bool CGameModeMain::sbHypnotizeDuckSucceeded = false;

namespace {

constexpr float kGridCellSize = 20.0f;
constexpr uint32_t kShadowLayer = 23;
constexpr int kRemoteChannels = 4;
// Play time, in the units of dt, that is worth one play time item in the inventory.
constexpr float kPlayTimeStep = 1.0f;
// Session states of a two-player game in play.
constexpr int kSessionInGame = 6;
constexpr int kSessionInGameEnding = 7;

CNamedObject* namedObject(const char* name)
{
    return CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
}

bool isConnected(int status)
{
    return status == 3 || status == 4 || status == 5;
}

// Unit vector from the camera to its look-at point. An offset of (3, 0, 4) has length 5 and gives
// (0.6, 0, 0.8). When the two points coincide there is no direction to scale, and +z is returned
// instead of a division by zero.
Qorv::Vector3 forwardOf(const SCameraData& data)
{
    Qorv::Vector3 forward = data.mLookAt - data.mPosition;
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    return length > 0.0f ? forward * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
}

} // namespace

// Made while a level loads, after the physics world's filter exists.
CGameModeMain::CGameModeMain() : mpPickupManager(nullptr)
{
    // From here on GameState and spMain lead to this object, although the managers made below do
    // not exist yet.
    GameState::SetGameMode(this);
    spMain = this;
    ISect::SphereColInit(4, 6, 4, 0xFFFFFFFF);
    ISect::SetSessionRandom(&gNetRandom);
    ISect::SetGroundFindMaxDistance(40.0f);
    CQEXSoundManager::Create();
    CSpacialManager::CreateInstance();
    mpPickupManager = CPickupManager::Create();
    // A default for levels that do not set the starting avatar property; Init reads the field
    // after loading.
    miStartingAvatarMode = 0;
    QexPhysics::Init();
    CMotionGroundStateHitCollector::smu_SHADOW_HIT_LAYER_MASK =
        QexPhysics::GetCollisionLayerMaskFromLayerIndex(kShadowLayer);
    PropManager::Init();
    MissileWarning::Init();
    CWaterLocatorManager::Init();
    CWaterHeightManager::Init();
    // The manager is given the field's address and not its value, because the level's "Water
    // Height" is written after this constructor has run. The pointer leads into this object, so
    // the manager has to be shut down before the object goes, as the destructor does.
    CWaterHeightManager::Instance()->SetSeaLevelSource(&mfWaterHeight);
}

CGameModeMain::~CGameModeMain()
{
    // A one-update block that no update released (the mode ended first) would
    // keep the next level's props from fading in.
    if (sbBlockFadeInRequest)
    {
        CGameOidProp::SetFadeInOnSpawn(true);
        sbBlockFadeInRequest = false;
    }
    CPickupManager::Destroy();
    mpPickupManager = nullptr;
    CWaterHeightManager::Shutdown();
    CWaterLocatorManager::Shutdown();
    MissileWarning::Shutdown();
    PropManager::Shutdown();
    // This one was started by Init and not by the constructor, yet it is released here and not in
    // DeInit.
    CLocatorPropManager::Shutdown();
    QexPhysics::Shutdown();
    CQEXSoundManager::Destroy();
    ISect::SphereColShutdown();
    CSpacialManager::DestroyInstance();
    // DeInit has just disabled the bodies. The loop uses the stored count because the player
    // manager, which held the number of local players, is already shut down by then.
    for (int listener = 0; listener < miListenerBodies; ++listener)
        SoundManager::DestroyListenerBody(static_cast<uint8_t>(listener));
    // Clears the pointer if it still names this object, so a mode that has taken it over in the
    // meantime keeps it. DeInit makes the same test.
    if (spMain == this)
        spMain = nullptr;
}

bool CGameModeMain::Link()
{
    Qorv::InstancePropertyLinker::LinkObject(this);
    return false;
}

// Starts play in dependency order: script, spawn, path and projectile services first, then the
// world, then the players, and last what works on the players, such as respawning, altitude
// limits, the referee and the listeners.
void CGameModeMain::Init()
{
    B_Debug::Init();
    CQexLuaScriptModule::InitLibrary();
    CSpawnGroup::InitList();
    CLocatorPropManager::Init();
    CPathfinder::Init();
    gbNewDebug_Render_NavigationMeshes = g_QexIniData.muDebugDrawNavMeshes != 0;
    CProjectileManager::Init();
    _setUpWorld();

    // In a running network session the number of players comes from the session and this machine
    // owns one of them; otherwise the ini setting decides and all players are local.
    const int sessionState = NetGame::GetState();
    if (sessionState == kSessionInGame || sessionState == kSessionInGameEnding)
    {
        // A machine id comes off the wire: one beyond the mask's bits owns no player.
        const unsigned int machine = NetQex::GetLocalMachineId();
        // The second argument is a bit mask of the players this machine owns: machine 1 gives
        // binary 10. The range test also avoids a shift by 32 or more, which is undefined for a
        // 32-bit value.
        CPlayerManager::Init(static_cast<int>(NetQex::GetNumPlayers()), machine < 32 ? 1u << machine : 0u);
    }
    else
    {
        // Clamped to one or two players: a setting of 0 gives 1 and a setting of 5 gives 2.
        const int players = static_cast<int>(g_IniData.muNumLocalPlayers < 1   ? 1
                                             : g_IniData.muNumLocalPlayers > 2 ? 2
                                                                               : g_IniData.muNumLocalPlayers);
        // One low bit per player, all owned here: two players give (1 << 2) - 1 = 3.
        CPlayerManager::Init(players, (1u << players) - 1u);
    }
    CPlayerManager::SetStartingAvatars(static_cast<CPlayer::EAvatarMode>(miStartingAvatarMode));

    CPlayerRespawnManager::Init();
    for (int local = 0; local < CPlayerManager::smiNumLocalPlayers; ++local)
    {
        // The limit is static to the class, so each pass sets the same value, and a machine
        // without local players leaves it as it was.
        CGameOidZeth::SetMaxAltitude(mfMaxZethAltitude);
        CPlayerRespawnManager::AddLocalPlayer(CPlayerManager::GetLocalPlayer(local));
    }
    if (CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo())
        ufo->SetMaxAltitude(mfMaxSaucerAltitude);
    MPReferee::Init();
    CCameraShakeManager::Init();
    // A level without collision has no physics world for the listeners' sensors.
    if (PhysicsManager::gpWorld)
    {
        // The count is kept so that DeInit and the destructor handle exactly the bodies made here,
        // or none if the level has no physics world. Body and local player share the same index,
        // which _updateListeners relies on.
        miListenerBodies = CPlayerManager::smiNumLocalPlayers;
        for (int listener = 0; listener < miListenerBodies; ++listener)
        {
            SoundManager::CreateListenerBody(static_cast<uint8_t>(listener), kListenerBodyRadius, kListenerBodyLayer);
            SoundManager::EnableListenerBody(static_cast<uint8_t>(listener));
        }
    }
    // Without an archetype no sound is made here, and _updateHypnotizeMusic then returns early and
    // does not duck the music either.
    if (auto* archetype = ObjectReferenceAs<CSoundArchetype>(mpHypnotizeSoundArchetype))
        mpHypnotizeSound = SoundManager::CreatePersistent(archetype);
}

// Sets gravity from the level's world parameters and lays the spatial grid over the physics world.
// The two parts are independent: a level without the parameters keeps the gravity already set, and
// one without world bounds gets no grid layout.
void CGameModeMain::_setUpWorld()
{
    CNamedObject* named = namedObject("WorldParams");
    // The parameter counts downward pull as positive, while the physics world wants it negative:
    // 9.8 is passed as -9.8.
    if (auto* params = named ? static_cast<CParamBlockWorld*>(named->GetAs(&CParamBlockWorld::s_ClassInfo)) : nullptr)
        PhysicsManager::SetGravity(-params->mfGravity);
    Qorv::Vector3 centre, half;
    CSpacialManager* grid = CSpacialManager::Instance();
    if (!grid || !PhysicsManager::GetWorldAabb(centre, half))
        return;
    // The bounds are half extents, hence the doubling, and rounding up makes the cells cover the
    // whole width. A half extent of 95 gives 190 / 20 = 9.5, so 10 cells. In height a single cell
    // spans the world, so the grid divides just x and z.
    const uint32_t nx = static_cast<uint32_t>(std::ceil(2.0f * half.x / kGridCellSize));
    const uint32_t nz = static_cast<uint32_t>(std::ceil(2.0f * half.z / kGridCellSize));
    if (!grid->Init(centre, Qorv::Vector3(kGridCellSize, 2.0f * half.y, kGridCellSize), nx, nz))
    {
        Qorv::Log::Warning("Physics", "the spatial grid of %u x %u cells could not be laid out", nx, nz);
        return;
    }
    Qorv::Log::Debug("Physics", "gravity %g, spatial grid %u x %u cells", PhysicsManager::GetGravity(),
                     grid->GetCellCountX(), grid->GetCellCountZ());
}

// Ends play while the object itself lives on; what the constructor made stays up until the
// destructor.
void CGameModeMain::DeInit()
{
    // Takes a hint off the screen and keeps new ones away while the players and managers it
    // depends on are taken down.
    PopupHintSystem::SuspendHintSystem();
    if (mpHypnotizeSound)
    {
        SoundManager::DestroySound(mpHypnotizeSound);
        mpHypnotizeSound = nullptr;
    }
    // The volume scale belongs to the sound manager and outlives this mode, so a duck left in
    // place would keep the music quiet afterwards.
    if (sbHypnotizeDuckSucceeded)
        SoundManager::UnduckVolumeScale(SoundManager::kCategoryMusic);
    // These are static and would otherwise carry over: the next mode would take its sound as
    // already started and not play it.
    sbHypnotizeDuckSucceeded = sbHypnotizeSoundStarted = false;
    for (int listener = 0; listener < miListenerBodies; ++listener)
        SoundManager::DisableListenerBody(static_cast<uint8_t>(listener));
    // The respawn manager was handed the local players in Init, so it goes before the player
    // manager that supplied them.
    CPlayerRespawnManager::Shutdown();
    MPReferee::Shutdown();
    CProjectileManager::Shutdown();
    CPlayerManager::Shutdown();
    NavigationManager::Clear();
    CSpawnGroup::DeInitList();
    if (spMain == this)
        spMain = nullptr;
    StunZoneManager::ResetStunZones();
    CCameraShakeManager::Shutdown();
    CPathfinder::Shutdown();
    B_Debug::Shutdown();
    Qorv::Controls::console_controls_set_connection_callback(nullptr);
    // The hint system lives for the whole run and its suspension with it; without this the next
    // level would start with hints still suspended.
    PopupHintSystem::ResumeHintSystem();
}

void CGameModeMain::PostObjectInit()
{
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->InitializeSpawnPoints();
}

// Only the local players' remotes may stay connected.
void CGameModeMain::SystemTickUpdate()
{
    // Remote 0 is left connected even when there are no local players. One player drops remotes 1
    // to 3, two players drop 2 and 3.
    const int first = CPlayerManager::smiNumLocalPlayers > 1 ? CPlayerManager::smiNumLocalPlayers : 1;
    for (int remote = first; remote < kRemoteChannels; ++remote)
        if (isConnected(ProtoControls::GetControllerStatus(remote)))
            ProtoControls::DisconnectController(remote);
    CMissionManager::SystemTickUpdate();
    CPlayerManager::SystemTickUpdate();
    NetQex::SystemTickUpdate();
    MPReferee::SystemTickUpdate();
}

// The half of the step that runs before collision. The game timer advances first, so that whatever
// reads it further down sees this update's time.
void CGameModeMain::PreCollideUpdate(float dt)
{
    CGameTimer::Advance(dt);
    TUpdateListClient<CSplineFollow>::UpdateObjects(dt);
    if (CUpdateManager* updates = GameState::GetUpdateManager())
        updates->PreCollideUpdate(dt);
    CLocatorPropManager::Update();
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->Update(dt);
    // The fade block is lifted after the update and heat managers have run, so props they spawn in
    // this update still appear without a fade; those spawned later in the step fade in again.
    if (sbBlockFadeInRequest)
    {
        CGameOidProp::SetFadeInOnSpawn(true);
        sbBlockFadeInRequest = false;
    }
    MotionManager::UpdatePass(0, dt);
    CGameOidAIHuman::GlobalUpdate(dt);
    MissileWarning::Update(dt);
    CWeaponManager::Update(dt);
    mfPlayTime += dt;
    // The remainder is carried over and not dropped: steps of 0.4 reach 1.2, add one item and
    // leave 0.2. At most one item is added per update, so a step of 2.5 adds one and leaves 1.5
    // for the updates that follow.
    if (mfPlayTime > kPlayTimeStep)
    {
        mfPlayTime -= kPlayTimeStep;
        CInventoryManager::Instance()->IncrementItemCount(
            CInventoryManager::InventoryItemSpec(CInventoryManager::kItemPlayTime));
    }
}

// The half of the step that runs after collision. A step of zero skips all of it, the network and
// referee calls included, while PreCollideUpdate makes no such test.
void CGameModeMain::PostCollideUpdate(float dt)
{
    if (dt == 0.0f)
        return;
    if (CUpdateManager* updates = GameState::GetUpdateManager())
        updates->PostCollideUpdate(dt);
    CProjectileManager::Update(dt);
    StunZoneManager::Update(dt);
    CPlayerManager::GameSimTickUpdate(dt);
    CPlayerRespawnManager::Update(dt);
    PropManager::Update(dt);
    AIManager::Poll(dt);
    // A respawn's dispatch has long returned: what it emptied out of a mech may go.
    B_MechAttack::ReleaseDeferred();
    if (mpPickupManager)
        mpPickupManager->GameSimTickUpdate(dt);
    NetQex::PostCollideUpdate(dt);
    MPReferee::PostCollideUpdate(dt);
}

// The players run first, so the listeners are placed from camera data read after the players' own
// update for this frame.
void CGameModeMain::GameRunUpdate(float dt)
{
    CPlayerManager::GameRunUpdate(dt);
    _updateListeners();
    NetQex::GameRunUpdate(dt);
    MPReferee::GameRunUpdate(dt);
    PopupHintSystem::Update(dt);
    _updateHypnotizeMusic();
}

// Each local player's ears: the avatar (the view while there is none), the
// player's view, or view 0 for in-game cutscenes. A camera that changed is a
// jump: the listener teleports, without Doppler.
void CGameModeMain::_updateListeners()
{
    // Read once before the loop and cleared after it, so that a change of listener mode teleports
    // all the listeners in the same frame and not just the first.
    const bool teleportAll = (muFlags & kFlagTeleportListeners) != 0;
    for (int local = 0; local < CPlayerManager::smiNumLocalPlayers; ++local)
    {
        const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(local);
        // In the cutscene mode all listeners share view 0; in the other modes each follows its own
        // player's view. A listener without a view is skipped and stays where it was.
        CView* view = miListenerMode == kListenerIGCCamera ? ViewManager::GetView(0)
                      : player                             ? player->GetView()
                                                           : nullptr;
        if (!view)
            continue;
        const SCameraData& data = view->GetCameraData();
        const uint8_t listener = static_cast<uint8_t>(local);
        if (view->CameraChanged() || teleportAll)
            SoundManager::TeleportListener(listener, data.mPosition, Qorv::Vector3(0.0f, 0.0f, 0.0f));
        else
            SoundManager::UpdateListenerPos(listener, data.mPosition);
        SoundManager::UpdateListenerForward(listener, forwardOf(data));
    }
    muFlags &= static_cast<uint8_t>(~kFlagTeleportListeners);
}

// Brings the sound and the music volume in line with the current state each frame: while a
// distraction runs and the sound is enabled, the music is ducked and the sound plays, and once
// either condition fails both are undone.
void CGameModeMain::_updateHypnotizeMusic()
{
    if (!mpHypnotizeSound)
        return;
    if (B_Distraction::siNumDistractions > 0 && (muFlags & kFlagHypnotizeSoundEnabled))
    {
        // The duck can be refused, and it is then tried again every frame until it takes hold. The
        // sound does not wait for it.
        if (!sbHypnotizeDuckSucceeded)
            sbHypnotizeDuckSucceeded = SoundManager::DuckVolumeScale(SoundManager::kCategoryMusic, mfMusicDuckingRatio);
        if (!sbHypnotizeSoundStarted)
        {
            mpHypnotizeSound->Play();
            sbHypnotizeSoundStarted = true;
        }
        return;
    }
    if (sbHypnotizeDuckSucceeded)
    {
        SoundManager::UnduckVolumeScale(SoundManager::kCategoryMusic);
        sbHypnotizeDuckSucceeded = false;
    }
    if (sbHypnotizeSoundStarted)
    {
        mpHypnotizeSound->Stop();
        sbHypnotizeSoundStarted = false;
    }
}

// Setting the mode already in force returns early, since a teleport would be a needless jump for
// the listeners.
void CGameModeMain::SetListenerMode(int mode)
{
    if (mode == miListenerMode)
        return;
    miListenerMode = mode;
    muFlags |= kFlagTeleportListeners;
}

// This changes just the flag; a sound that is playing stops, and the music comes back, at the next
// _updateHypnotizeMusic.
void CGameModeMain::SetHypnotizeSoundEnabled(bool enabled)
{
    if (enabled)
        muFlags |= kFlagHypnotizeSoundEnabled;
    else
        muFlags &= static_cast<uint8_t>(~kFlagHypnotizeSoundEnabled);
}

void CGameModeMain::BeginSuspendGameplay()
{
    CPlayerManager::BeginSuspendGameplay();
}

void CGameModeMain::EndSuspendGameplay()
{
    CPlayerManager::EndSuspendGameplay();
}

// Props spawned from now until the next PreCollideUpdate has run its managers appear without
// fading in. A second request before then changes nothing, so one release is enough for both.
void CGameModeMain::RequestPropFadeBlockSingleUpdate()
{
    if (sbBlockFadeInRequest)
        return;
    CGameOidProp::SetFadeInOnSpawn(false);
    sbBlockFadeInRequest = true;
}

// Ends the block early. With no request pending it leaves the fade setting alone.
void CGameModeMain::CancelPropFadeBlockRequest()
{
    if (!sbBlockFadeInRequest)
        return;
    CGameOidProp::SetFadeInOnSpawn(true);
    sbBlockFadeInRequest = false;
}

// Puts play on hold for a cutscene, and EndCutscene must follow: damage is switched off for the
// whole CGameOid class and the hint system stays suspended until then.
void CGameModeMain::BeginCutscene()
{
    ProtoControls::StopVibration(-1);
    // Keeps props that the cutscene spawns in its first update from visibly fading in.
    RequestPropFadeBlockSingleUpdate();
    CPlayerManager::BeginCutscene();
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->BeginCutscene();
    CLocatorPropManager::BeginCutscene();
    CProjectileManager::BeginCutscene();
    CGameOid::AllowDamage(false);
    if (CAmmoManager* ammo = CAmmoManager::Instance())
        ammo->BeginCutscene();
    if (CHudPromptManager::HasInstance())
        CHudPromptManager::Instance()->DisplaySkipPrompt();
    PopupHintSystem::SuspendHintSystem();
}

// Reopens what BeginCutscene closed, starting with ammo and damage. The prop fade block is not
// released here, because PreCollideUpdate has its own release for it.
void CGameModeMain::EndCutscene()
{
    if (CAmmoManager* ammo = CAmmoManager::Instance())
        ammo->EndCutscene();
    CGameOid::AllowDamage(true);
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->EndCutscene();
    CPlayerManager::EndCutscene();
    if (CHudPromptManager::HasInstance())
        CHudPromptManager::Instance()->HideSkipPrompt();
    PopupHintSystem::ResumeHintSystem();
}

// Fades hold while the game is paused; a fade started during the pause still runs.
void CGameModeMain::EnteringPauseMode()
{
    ProtoControls::PauseVibration();
    SoundManager::PauseAllSound();
    ViewFadeManager::Suspend();
    // The HUD layer is hidden for as long as the pause lasts; ExitingPauseMode shows it again.
    CHudManager::Instance().Hide(CHudManager::kLayer1);
    if (CPauseMenu* menu = CPauseMenu::GetInstance())
        menu->SetActive(true);
}

void CGameModeMain::ExitingPauseMode()
{
    // Vibration comes back when neither kind of pause is left. If the simulation pause still
    // holds, ExitingSimPauseMode resumes it later.
    if ((GameState::GetPauseFlags() & (GameState::kPauseFlagPaused | GameState::kPauseFlagSimPaused)) == 0)
        ProtoControls::ResumeContinuousVibration();
    SoundManager::ResumeAllSound();
    ViewFadeManager::Resume();
    CHudManager::Instance().Show(CHudManager::kLayer1);
    if (CPauseMenu* menu = CPauseMenu::GetInstance())
        menu->SetActive(false);
}

namespace {
// One list serves both entering and leaving, so the categories paused are the ones resumed. Music
// is not among them and plays on through a simulation pause.
const SoundManager::ESoundCategory kSimPauseCategories[] = {SoundManager::kCategoryGUI, SoundManager::kCategory3D,
                                                            SoundManager::kCategorySFX,
                                                            SoundManager::kCategoryConversation};
} // namespace

void CGameModeMain::EnteringSimPauseMode()
{
    for (SoundManager::ESoundCategory category : kSimPauseCategories)
        SoundManager::PauseSoundCategory(category);
    ProtoControls::PauseVibration();
}

void CGameModeMain::ExitingSimPauseMode()
{
    for (SoundManager::ESoundCategory category : kSimPauseCategories)
        SoundManager::ResumeSoundCategory(category);
    // The counterpart of the test in ExitingPauseMode: a full pause that is still on keeps the
    // remotes still.
    if (!GameState::IsPaused())
        ProtoControls::ResumeContinuousVibration();
}

CParamBlockZeth* CGameModeMain::GetZethParams() const
{
    return ObjectReferenceAs<CParamBlockZeth>(GetZethParamBlock());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Ties each label in the level data to a field of this class by type and byte offset, so that the
// loader can fill the fields in. The class is not standard layout, hence the silenced offsetof
// warning.
void CGameModeMain::InitPropertyList()
{
    using Qorv::EnumProperty;
    using Qorv::FloatProperty;
    using Qorv::Game::InstanceProperty;
    struct SEntry
    {
        uint32_t type;
        const char* label;
        std::size_t offset;
    };
    // The type must match the field behind the offset, as the compiler does not check the pairing.
    // The labels act as keys: the value range and the class table below name their properties by
    // the same text, so a label has to be changed in all of them together.
    const SEntry entries[] = {
        {InstanceProperty::kTypeId, "Zeth Anim Archetype", offsetof(CGameModeMain, mpZethArchetype)},
        {InstanceProperty::kTypeId, "Alt Zeth Anim Archetype", offsetof(CGameModeMain, mpAltZethArchetype)},
        {InstanceProperty::kTypeId, "IGC Zeth Anim Archetype", offsetof(CGameModeMain, mpIGCZethArchetype)},
        {InstanceProperty::kTypeId, "Alt IGC Zeth Anim Archetype", offsetof(CGameModeMain, mpAltIGCZethArchetype)},
        {InstanceProperty::kTypeId, "Zeth Param Block", offsetof(CGameModeMain, mpZethParams)},
        {EnumProperty::kTypeId, "Starting Player Avatar Mode", offsetof(CGameModeMain, miStartingAvatarMode)},
        {FloatProperty::kTypeId, "Max Zeth Altitude", offsetof(CGameModeMain, mfMaxZethAltitude)},
        {FloatProperty::kTypeId, "Max Saucer Altitude", offsetof(CGameModeMain, mfMaxSaucerAltitude)},
        {FloatProperty::kTypeId, "Water Height", offsetof(CGameModeMain, mfWaterHeight)},
        {InstanceProperty::kTypeId, "Hypnotize Sound Archetype", offsetof(CGameModeMain, mpHypnotizeSoundArchetype)},
        {FloatProperty::kTypeId, "Music Ducking Ratio", offsetof(CGameModeMain, mfMusicDuckingRatio)},
        {InstanceProperty::kTypeId, "Gorbo Worker AI Archetype", offsetof(CGameModeMain, mpGorboWorkerArchetype)},
        {InstanceProperty::kTypeId, "Female Enemy AI Archetype", offsetof(CGameModeMain, mpFemaleEnemyArchetype)},
        {InstanceProperty::kTypeId, "Gorbo Worker Sounds", offsetof(CGameModeMain, mpGorboWorkerSounds)},
        {InstanceProperty::kTypeId, "Female Enemy Sounds", offsetof(CGameModeMain, mpFemaleEnemySounds)},
    };
    for (const SEntry& entry : entries)
        sPropertyList.AddNewProperty(entry.type, entry.label, entry.offset);
    sPropertyList.SetValues("Starting Player Avatar Mode",
                            Qorv::PropertyValues::Range(CPlayer::kAvatarModeZeth, CPlayer::kAvatarModeNone));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Hypnotize Sound Archetype", "CSoundArchetype"},
        {"Zeth Anim Archetype", "CVisualArchetype"},
        {"Alt Zeth Anim Archetype", "CVisualArchetype"},
        {"IGC Zeth Anim Archetype", "CVisualArchetype"},
        {"Alt IGC Zeth Anim Archetype", "CVisualArchetype"},
        {"Zeth Param Block", "CParamBlockZeth"},
        {"Gorbo Worker AI Archetype", "CAnimObjectArchetype"},
        {"Female Enemy AI Archetype", "CAnimObjectArchetype"},
        {"Gorbo Worker Sounds", "CParamBlockAISounds"},
        {"Female Enemy Sounds", "CParamBlockAISounds"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CGameModeMain", takes);
}
#pragma GCC diagnostic pop

// Pairs with the operator delete below: the block comes from Qorv::Memory and has to go back
// there, so the two must be changed together.
void* CGameModeMain::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CGameModeMain::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

void CGameModeMain::PerCameraPreRender(int view, Qorv::Camera*)
{
    // The sun code works on a current view, so it is set for each camera before that camera's
    // scene is drawn.
    CSun::SetCurrentView(static_cast<unsigned int>(view));
}

// The sun's occlusion test comes first and the lens flare last, so the flare is drawn after the
// stun zones and the navigation debug meshes.
void CGameModeMain::Render()
{
    CSun::RenderOcclusionTest();
    StunZoneManager::Draw();
    NavigationManager::DebugRender();
    CSun::RenderLensFlare();
}
