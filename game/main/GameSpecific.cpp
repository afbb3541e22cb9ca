/*
 * Supplies the game's side of the framework hooks: fixed limits and settings, service start-up,
 * the work around a level load and flush, split-screen layout, remote checks and the answers to a
 * failed session. PostInit starts the services that the level hooks later use; among those hooks
 * PreInitPlacedObjects also lays out the screen and PostLevelLoad hands over to the level script.
 * The join, lost-game and timeout failures share one helper that holds the simulation and relies
 * on its close action to end the hold. The mood level and its source are kept here between calls,
 * while the player count and the shell stream names come from the ini values.
 */
#include "framework/hooks/GameSpecific.h"

#include "engine/collision/PhysicsManager.h"
#include "engine/collision/ragdoll/RagDoll.h"
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/MessageDialog.h"
#include "engine/core/system/TimeSync.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/core/text/UString.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/input/DebugControls.h"
#include "engine/shell/Objects.h"
#include "engine/shell/ShellState.h"
#include "framework/anim/CAnimEventHandler.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/ReadIniFile.h"
#include "framework/hooks/SIniData.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/CSaveData.h"
#include "framework/main/Game.h"
#include "framework/main/GameMain.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/VideoManager.h"
#include "framework/menu/CScriptMenu.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/net/CLobbyView.h"
#include "framework/net/NetGame.h"
#include "framework/prop/CBasePickup.h"
#include "framework/render/RenderSys.h"
#include "framework/script/Lua.h"
#include "framework/shell/CShellZone.h"
#include "framework/shell/CShellZoneManager.h"
#include "framework/shell/CToggleButton.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/FullscreenFade.h"
#include "game/ai/AIManager.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/bosses/behaviors/B_MechAttack.h"
#include "game/state/CGameModeMain.h"
#include "game/main/GameShellKinds.h"
#include "game/main/CQexGameOptions.h"
#include "game/missions/CQexLuaScriptModule.h"
#include "game/main/CQexSaveData.h"
#include "game/state/GameControls.h"
#include "game/state/NetQex.h"
#include "game/main/QexIniReader.h"
#include "game/hud/CConfirmBox.h"
#include "game/menus/selectors/CPKMenuSelector.h"
#include "game/menus/CGuideScreen.h"
#include "game/menus/lobby/CMPStartButton.h"
#include "game/menus/CNumberDisplay.h"
#include "game/menus/CResearchScreen.h"
#include "game/menus/selectors/CShellGorboWeaponSelector.h"
#include "game/menus/selectors/CShellUfoWeaponSelector.h"
#include "game/menus/CStarmapScreen.h"
#include "game/menus/CStatboardScreen.h"
#include "game/menus/CStringDisplay.h"
#include "game/menus/CUnlockablesScreen.h"
#include "game/menus/CVerticalScrollBar.h"
#include "game/menus/ShellSequenceCreator.h"
#include "game/hud/CQEXHud.h"
#include "game/menus/lobby/CShellAvailableGamesList.h"
#include "game/menus/lobby/CShellJoinedPlayersList.h"
#include "game/menus/lobby/CShellLobby.h"
#include "game/menus/selectors/CShellZethWeaponSelector.h"
#include "game/menus/selectors/CUFOEntrySelector.h"
#include "game/hud/PopupHintSystem.h"
#include "game/menus/QEXShellControls.h"
#include "game/state/CInventoryManager.h"
#include "game/missions/CMission.h"
#include "game/state/CMissionManager.h"
#include "game/missions/CObjectiveManager.h"
#include "game/missions/mp/MPReferee.h"
#include "game/pickups/CPickupBrain.h"
#include "game/pickups/CPickupObject.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"
#include "game/weapons/projectiles/CProjectileDeepProbe.h"
#include "game/world/CGameTriggerZones.h"
#include "game/world/CLandingPadUFO.h"
#include "game/state/QexPhysics.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDynamicShadows = 16;
constexpr int kHighDetailShadows = 3;
constexpr unsigned int kHudLayer1Sprites = 32;
constexpr unsigned int kHudSprites = 512; // every other layer
// PreLoadStream copies this layer and the next into CBasePickup's statics, so a change here takes
// effect with the next stream load.
constexpr unsigned int kPickupPlayerDetectLayer = 15;
constexpr unsigned int kPickupDynamicLayer = 27;
constexpr unsigned int kSplineFollowerSlots = 30;
constexpr int kLocalPlayerSlots = 2; // the action layer and the pointer zones
// The save storage: five slots of one 16,384-byte record each, eight banner icons.
constexpr int kSaveSlots = 5;
constexpr int kSaveBannerIcons = 8;
constexpr int kAutosaveSlot = 1;
constexpr int kViewGap = 2; // pixels between split-screen views
constexpr float kLevelFadeInSeconds = 1.0f;
// The GetControllerStatus value that ControlsUpdate looks for; any other status leaves the
// disconnect box closed.
constexpr int kControllerUnplugged = 2;
// The mood runs from 0 to 4, five levels in all, and the functions that set, step or read it clamp
// to that range.
constexpr int kMaxMoodLevel = 4;

constexpr uint32_t kTableTextBytes = 256; // one string-table text in UTF-8, terminator included

// The text of a string-table tag in UTF-8 (the tag itself before the tables exist).
void tableText(char* out, const char* tag)
{
    // Before the tables exist the tag itself is the text, cut to 255 characters, so the caller
    // gets a terminated string either way.
    if (!Qorv::StringTableManager::IsInitialised())
    {
        std::snprintf(out, kTableTextBytes, "%s", tag);
        return;
    }
    // The conversion is given 256 bytes whatever the caller passed, so out must have at least that
    // much room.
    Qorv::UCS2ToUTF8(out, reinterpret_cast<const char16_t*>(Qorv::StringTableManager::Instance()->Lookup(tag)),
                     kTableTextBytes);
}

// A session failure holds the simulation and shows a pair of string-table
// messages whose close action runs when the dialog finishes; when no dialog
// can be shown the close action runs at once (and the dialog keeps none).
void showSessionMessage(const char* first, const char* second, void (*closeAction)(void*))
{
    // Each close action used with this helper pops this request once. A new one must do the same,
    // or the simulation stays held after the message.
    Game::PushSimPauseRequest();
    // Both hooks are set before ShowMessage, so the close action is in place however soon the
    // dialog ends, and a start hook left by an earlier message is gone.
    Qorv::MessageDialog::SetStartHook(nullptr, nullptr);
    Qorv::MessageDialog::SetFinishHook(closeAction, nullptr);
    // Two full texts fit: the first has at most 255 characters, so the space lands at index 255 at
    // the latest and the second text starts at 256 with 256 bytes left.
    char text[kTableTextBytes * 2];
    tableText(text, first);
    const size_t length = std::strlen(text);
    // The space overwrites the first text's terminator and the second text brings a new one. With
    // a first text of 10 characters the space goes to index 10 and the second text to 11.
    text[length] = ' ';
    tableText(text + length + 1, second);
    if (Qorv::MessageDialog::ShowMessage(text, false, false, false))
        return;
    // The hook is cleared before the direct call; otherwise the end of some later dialog would run
    // the close action again and pop a request that was not pushed for it.
    Qorv::MessageDialog::SetFinishHook(nullptr, nullptr);
    closeAction(nullptr);
}

// Close action of a refused join: it only lets the simulation go on, with no change of level or
// session.
void releaseHold(void*)
{
    Game::PopSimPauseRequest();
}

// Back to browsing for games; the script hears of it with the lobby's chunk current.
void networkGameLostDone(void*)
{
    Game::PopSimPauseRequest();
    NetGame::StartBrowsing();
    // The lobby's chunk is current just for the script call. Without a lobby the call runs with a
    // null chunk, and the earlier chunk is put back in both cases.
    Qorv::Shell::Chunk* previous = Qorv::Shell::ShellState::GetCurrentChunk();
    const CShellLobby* lobby = CShellLobby::GetInstance();
    Qorv::Shell::ShellState::SetCurrentChunk(lobby ? lobby->GetChunk() : nullptr);
    Lua::CallFunction("GBL_NetworkGameLost");
    Qorv::Shell::ShellState::SetCurrentChunk(previous);
}

// Unlike networkGameLostDone this starts no browsing and calls no script function; it asks for the
// lobby level to be loaded again.
void networkGameTimeoutDone(void*)
{
    Game::PopSimPauseRequest();
    Game::RequestLoadLevel("lobby.stream", nullptr, false);
}

GameSpecific::EMoodControlSource seMoodControlSource = GameSpecific::kMoodControlHeat;
// While the source is kMoodControlHeat, GetMoodLevel overwrites this on each call, so what the set
// and step functions store lasts only under another source.
int siMoodLevel = 0;
int sCurrentLuaControllerId = 0;

// The spMain test matters when neither mode exists: a null game mode would otherwise equal a null
// spMain and count as the main mode.
bool isMainGameMode()
{
    return CGameModeMain::spMain && GameState::GetGameMode() == CGameModeMain::spMain;
}

// The disconnect box hid HUD layer 1; whatever the answer, it comes back.
void showHudAfterDisconnectBox(void*, bool)
{
    CHudManager::Instance().Show(CHudManager::kLayer1);
}

// Lifts the pause that NetworkLost sets, then asks for the shell. The unused pointer gives it the
// same signature as the dialog's close actions.
void returnToShellAfterNetworkLoss(void*)
{
    Game::SetPause(false);
    GameSpecific::ReturnToShell();
}

// Raises the story progress to the ini's start mission, for a level entered at it.
void applyStartMissionProgress()
{
    // A name that matches no story mission gives a negative index. The steps below then carry null
    // through to spec, and the story progress is left alone.
    const int index = CMissionManager::FindStoryMissionByName(g_szStartMissionName);
    const CMission* mission =
        index >= 0 ? CMissionManager::GetMission(Mission::kTypeStory, static_cast<unsigned int>(index)) : nullptr;
    // The cast to CStoryMission relies on the lookup above asking for kTypeStory; another mission
    // type would need its own cast.
    const CStoryMissionSpec* spec =
        mission ? static_cast<const CStoryMission*>(mission)->GetStoryMissionSpec() : nullptr;
    if (!spec)
        return;
    // Starting at a mission means the ones before it are done: sequence 5 raises the story count
    // to 4, or to 5 when the game is to start after that mission. Sequence 1 without the flag
    // gives 0 and nothing is set. Only a greater count is stored, so progress that is already
    // further on is kept.
    int sequence = spec->miMissionSequence;
    if (!g_bReallyStartAfterMission && sequence > 0)
        --sequence;
    if (sequence > 0)
        CInventoryManager::Instance()->SetItemCountIfGreater(
            CInventoryManager::InventoryItemSpec(CInventoryManager::kMissionSetAll,
                                                 CInventoryManager::kMissionDataStory),
            static_cast<unsigned int>(sequence));
}

} // namespace

// Written by the ini key "pauseondisconnect"; while it is false ControlsUpdate returns before it
// looks at any remote.
bool gbPauseOnDisconnect = true;

const unsigned int GameSpecific::gu_MAX_BLOB_SHADOWS = 170;

void GameSpecific::GetInitializationParameters(SInitializationParameters& params)
{
    // This assignment replaces the whole struct, so the game's own values must come after it.
    params = Game::InitializationParameters();
    params.miConsoleController = 0;
    params.muControllerConfiguration = 0;
    params.miVideoSkipButton = 1;
}

void GameSpecific::InitProductIDAndRating()
{}

const char* GameSpecific::GetProductID()
{
    return "RAZI00000";
}

unsigned int GameSpecific::GetPacketTypeCount()
{
    return NetQex::GetNumPacketTypes();
}

bool GameSpecific::AreButtonsSwapped()
{
    return false;
}

unsigned int GameSpecific::GetSimTickCap()
{
    return 2;
}

float GameSpecific::GetGameFrameLength()
{
    return Qorv::TimeSync::kGameTickLength;
}

float GameSpecific::GetPhysicsFrameLength()
{
    return 0.0f;
}

void GameSpecific::GetWorldPhysicsParameters(PhysicsWorldInfo* info)
{
    QexPhysics::GetWorldPhysicsParameters(info);
}

// The two views match kLocalPlayerSlots and the upper limit of the ini key "numlocalplayers"; a
// higher player count would need all three raised.
void GameSpecific::GetMaxCamerasAndViews(unsigned int& cameras, unsigned int& views)
{
    cameras = 100;
    views = 2;
}

unsigned int GameSpecific::GetNumUpdatePhases()
{
    return 1;
}

unsigned int GameSpecific::GetHudLayerMaxSprites(unsigned int layer)
{
    return layer == CHudManager::kLayer1 ? kHudLayer1Sprites : kHudSprites;
}

void GameSpecific::GetConversationButtons(unsigned int& skipLine, unsigned int& skipConversation)
{
    skipLine = 0;
    skipConversation = 3;
}

unsigned int GameSpecific::GetMaxGameObjectNodes()
{
    return 15500;
}

unsigned int GameSpecific::GetSoundPoolSize()
{
    return 0;
}

// The game's services in their start-up order. The physics settings of the
// game's collision layers come first: start-up objects made before the first
// level already ask for them.
void GameSpecific::PostInit()
{
    QexPhysics::Init();
    GameControls::Init();
    DebugControls::Init(0, 0, true);
    ProtoControls::Init(kLocalPlayerSlots);
    NetQex::Init();
    PhysicsManager::SetKeyframedObjectsCollide(true); // every world of this game
    TUpdateListClient<CSplineFollow>::UpdateListInit(kSplineFollowerSlots);
    AIManager::Init();
    CMissionManager::Init();
    CQexLuaScriptModule::PostInit();
    // The save object is made on the first call and kept in a static, so a second call reuses it.
    // Its autosave is switched on for slot 1 before CSaveData::Init runs.
    static CQexSaveData* spSaveData = nullptr;
    if (!spSaveData)
        spSaveData = new CQexSaveData();
    if (spSaveData)
        spSaveData->EnableAutosave(true, kAutosaveSlot, false);
    CSaveData::Init();
    // The record size comes from the save object's own constant, so the storage follows when that
    // record grows.
    Qorv::SaveDataManager::InitStruct storage = {kSaveSlots, static_cast<int>(CQexSaveData::kSaveBufferSize),
                                                 kSaveBannerIcons};
    Qorv::SaveDataManager::Init(&storage);
    CInventoryManager::Init();
    CQexGameOptions::Init();
    CShellZoneManager::Init(kLocalPlayerSlots);
    CProjectileDeepProbe::Init();
    CPickupBrain::Init();
    // Must stay after CInventoryManager::Init, because each cheat that is on writes its unlocks
    // through the inventory instance.
    IniFilePostInit();
    ConversationManager::EnableSubtitles(false); // levels that want them switch them on
    PopupHintSystem::Initialize();
}

// 640 x 480 frames shown every second retrace, a 1,280 KB command FIFO and a
// 1,536 KB per-frame DMA arena, no initial back-face culling.
void GameSpecific::InitRenderContext()
{
    Qorv::RenderContextInit settings;
    settings.muWidth = 640;
    settings.muHeight = 480;
    settings.mbCullingEnabled = false;
    settings.muFifoSizeKB = 1280;
    settings.muDmaArenaSizeKB = 1536;
    settings.muFlipRetraceInterval = 2;
    RenderSys::SetShadowLimits(kDynamicShadows, kHighDetailShadows);
    RenderSys::CreateRenderContext(settings);
}

void GameSpecific::PreRenderQueued()
{}

// A local player's remote that comes unplugged opens the disconnect box,
// checked again every frame until the box can be shown.
void GameSpecific::ControlsUpdate()
{
    // The remotes are updated first, so the status check below works on this frame's state.
    ProtoControls::Update();
    DebugControls::Update();
    // Outside the main game mode only controller 0 is checked, whatever player count
    // CPlayerManager still holds.
    const int players = isMainGameMode() ? CPlayerManager::smiNumLocalPlayers : 1;
    if (!gbPauseOnDisconnect || VideoManager::IsPlaying())
        return;
    // The scan stops at the first hit. With both remotes gone the box is given controller 0, and
    // controller 1 gets its turn only once 0 is back.
    int unplugged = -1;
    for (int controller = 0; controller < players && unplugged < 0; ++controller)
        if (ProtoControls::GetControllerStatus(controller) == kControllerUnplugged)
            unplugged = controller;
    if (unplugged < 0)
        return;
    // The active test also keeps the box from being set up anew on each frame while the remote
    // stays unplugged.
    CConfirmBox* box = CConfirmBox::GetInstance();
    if (!box || box->IsActive())
        return;
    box->SetPageKind(CConfirmBox::PAGE_NOTICE);
    box->SetMessageStringTextTag("WII_CONT_10");
    // The box is one shared instance, so a script callback from an earlier use is cleared before
    // this use sets its own.
    box->SetConfirmLuaCallback(nullptr);
    box->SetConfirmCallback(showHudAfterDisconnectBox, nullptr);
    box->SetController(unplugged);
    box->SetActive(true);
    // Hidden only after the box has been made active, because the box's confirm callback is what
    // shows the layer again. Hiding it on the early returns above would leave it hidden.
    CHudManager::Instance().Hide(CHudManager::kLayer1);
}

void GameSpecific::PostRender()
{
    // Sounds and effects of this frame's animation events appear together, after it is drawn.
    if (CAnimEventHandler::HasInstance())
        CAnimEventHandler::Instance()->ProcessEvents();
    CLobbyView::RenderAll();
}

void GameSpecific::LogRunEnd()
{
    // A view slot can be empty and a view can lack a camera, so both pointers are tested and such
    // slots are left out of the log.
    for (unsigned int n = 0; n < ViewManager::GetMaxViews(); ++n)
        if (const CView* view = ViewManager::GetView(n))
            if (view->GetCamera())
                Qorv::Log::Debug("GameSpecific", "view %u looks through camera %u", n,
                                 CameraManager::GetCameraId(view->GetCamera()));
    AIManager::LogSchedule();
    CHeatManager::LogRunEnd();
    if (const CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->LogRunEnd();
}

bool GameSpecific::IsSavingEnabled()
{
    return Qorv::SaveDataManager::SavingIsEnabled();
}

// A change of source also drops the level to 0, so a level taken from the heat does not carry over
// into script control.
void GameSpecific::SetMoodControlSource(EMoodControlSource source)
{
    seMoodControlSource = source;
    siMoodLevel = 0;
}

GameSpecific::EMoodControlSource GameSpecific::GetMoodControlSource()
{
    return seMoodControlSource;
}

// The level is kept within its range as it changes: a script's extreme
// level must not wrap on the next step.
void GameSpecific::IncreaseMoodLevel()
{
    // The upper bound of 3 leaves room for the step: 4 is cut to 3 and comes back as 4, 2 becomes
    // 3, and -7 becomes 1.
    siMoodLevel = std::clamp(siMoodLevel, 0, kMaxMoodLevel - 1) + 1;
}

void GameSpecific::DecreaseMoodLevel()
{
    // The same the other way round, with 1 as the lower bound: 0 is raised to 1 and comes back as
    // 0, and 9 becomes 3.
    siMoodLevel = std::clamp(siMoodLevel, 1, kMaxMoodLevel) - 1;
}

void GameSpecific::SetMoodLevel(int level)
{
    siMoodLevel = std::clamp(level, 0, kMaxMoodLevel);
}

int GameSpecific::GetMoodLevel()
{
    // Without a heat manager the level reads as 0. The clamped result is stored back, so this
    // getter also changes the state that the step functions start from.
    if (seMoodControlSource == kMoodControlHeat)
        siMoodLevel = CHeatManager::Instance() ? CHeatManager::Instance()->GetHeatLevel() : 0;
    siMoodLevel = std::clamp(siMoodLevel, 0, kMaxMoodLevel);
    return siMoodLevel;
}

void GameSpecific::SetCurrentLuaControllerId(int id)
{
    sCurrentLuaControllerId = id;
}

int GameSpecific::GetCurrentLuaControllerId()
{
    return sCurrentLuaControllerId;
}

const char* GameSpecific::GetLoadingScreenFilename()
{
    // The comparison is exact and case-sensitive; a current stream with any other name, level or
    // shell, gets the one loading screen.
    if (std::strcmp(GameState::GetCurrentStreamFilename(), kStartupStream) == 0)
        return "";
    return "loading_screen0.stream";
}

void GameSpecific::OnLoadingScreenInit()
{}

void GameSpecific::OnLoadingScreenDone()
{}

namespace {

struct SShellKind
{
    const char* mpName;
    unsigned muTypeId;
    Qorv::Shell::SequenceCreator mpCreate;
};

// The game's shell kinds. Two share 85: shell data names its kind, and the
// creator is found by that name.
const SShellKind kShellKinds[] = {
    {"joined_players_list", 70, CreateShellJoinedPlayersList},
    {"available_games_list", 71, CreateShellAvailableGamesList},
    {"zeth_weapon_selector", 72, CreateShellZethWeaponSelector},
    {"gorbo_weapon_selector", 73, CreateShellSequence<CShellGorboWeaponSelector>},
    {"ufo_weapon_selector", 74, CreateShellSequence<CShellUfoWeaponSelector>},
    {"string_display", 75, CreateShellSequence<CStringDisplay>},
    {"number_display", 76, CreateShellSequence<CNumberDisplay>},
    {"research_screen", 77, CreateShellSequence<CResearchScreen>},
    {"zone", 78, CreateShellZone},
    {"statboard_screen", 79, CreateShellSequence<CStatboardScreen>},
    {"vertical_scrollbar", 80, CreateShellSequence<CVerticalScrollBar>},
    {"starmap_screen", 81, CreateShellSequence<CStarmapScreen>},
    {"unlockables_screen", 82, CreateShellSequence<CUnlockablesScreen>},
    {"toggle_button", 83, CreateToggleButton},
    {"guide_screen", 84, CreateShellSequence<CGuideScreen>},
    {"mp_start_button", 85, CreateShellSequence<CMPStartButton>},
    {"ufo_entry_selector", 85, CreateUFOEntrySelector},
    {"pk_menu_selector", 86, CreatePKMenuSelector},
};

} // namespace

// Runs at the start of each PreLoadStream, so the names are known before the shell data of that
// stream asks for a creator. A new kind needs only a row in kShellKinds.
void RegisterGameShellKinds()
{
    for (const SShellKind& kind : kShellKinds)
        Qorv::Shell::ObjectFactory::RegisterSequenceType(kind.mpName, kind.muTypeId, kind.mpCreate);
}

// Gets the per-level services ready before the stream is read. FlushLevel is the counterpart:
// QEXShellControls::Init pairs with the Shutdown there, and CRagDoll::InitManagement with
// ShutDownManagement, so a service added here may need its release added there.
void GameSpecific::PreLoadStream(bool fullLoad)
{
    RegisterGameShellKinds();
    CAnimEventHandler::PreLoadStream(fullLoad);
    QEXShellControls::Init();
    QexPhysics::PreInit();
    NetQex::PreLoadStream();
    CMissionManager::PreLoadStream(fullLoad);
    CBasePickup::DisableUniqueCollisionGroups();
    CBasePickup::suPlayerDetectPhysicsLayer = kPickupPlayerDetectLayer;
    CBasePickup::suDynamicPhysicsLayer = kPickupDynamicLayer;
    CInventoryManager::PreLoadStream();
    CRagDoll::InitManagement();
    ProtoControls::Enable();
    // The script menu's library is registered only when there is a Lua state to hold it.
    if (Lua::GetLuaState())
        CScriptMenu::InitLuaLib();
}

// Both conditions are needed for a HUD: partial loads, and full loads outside the main game mode,
// get none.
void GameSpecific::PostLoadStream(bool full)
{
    if (full && isMainGameMode())
        LoadHudStream();
}

const char* GameSpecific::GetHudStreamName()
{
    // The split version is chosen by the ini's player count, not by CPlayerManager, so 0 and 1
    // both give the single-view stream.
    const bool wide = RenderSys::IsWideScreen();
    if (g_IniData.muNumLocalPlayers <= 1)
        return wide ? "HUD_WII_WIDE.STREAM" : "HUD_WII_STANDARD.STREAM";
    return wide ? "HUD_WII_WIDE_SPLIT.STREAM" : "HUD_WII_STANDARD_SPLIT.STREAM";
}

// The load progress display stays where the level left it while the HUD loads.
void GameSpecific::LoadHudStream()
{
    const char* name = GetHudStreamName();
    Qorv::Log::Debug("GameSpecific", "HUD stream %s", name);
    // A HUD stream that fails to load is only logged; the level load carries on.
    if (!Game::LoadStreamAndLocalizedStream(name, true, true))
        Qorv::Log::Warning("GameSpecific", "the HUD stream %s did not load", name);
}

void GameSpecific::PreInitPlacedObjects()
{
    AIManager::OnLevelLoad();
    CMission::PreInitPlacedObjects();
    CMissionManager::PreInitPlacedObjects();
    SetupScreenLayout();
}

void GameSpecific::PostInitPlacedObjects()
{
    CMissionManager::PostInitPlacedObjects();
    CLandingPadUFO::LogLevelPads();
}

// Takes the size of the actual frame buffer, so the layout follows what InitRenderContext asked
// for without repeating the numbers.
void GameSpecific::SetupScreenLayout()
{
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    SetupScreenLayoutFor(width, height);
}

// Wide screens split into columns, standard ones into rows; each view but the
// last gives up 2 pixels to the gap.
void GameSpecific::SetupScreenLayoutFor(unsigned int width, unsigned int height)
{
    const Qorv::Vector4 full(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    const int players = CPlayerManager::smiNumLocalPlayers;
    const bool wide = RenderSys::IsWideScreen();
    CQEXHud* hud = CQEXHud::Instance();
    // With no local players slot 0 gets the whole screen and the ViewManager views are left as
    // they are. The early return also keeps the divisions by players below from meeting a zero.
    if (players <= 0)
    {
        ProtoControls::SetPointerWindowSize(0, static_cast<int>(width), static_cast<int>(height));
        if (hud)
            hud->SetViewport(0, full);
        if (CShellZoneManager* zones = CShellZoneManager::GetInstance(0))
            zones->SetViewport(full);
        Qorv::Log::Debug("GameSpecific", "layout 0 players, %s: full screen", wide ? "wide" : "standard");
        return;
    }
    // Size and aspect are split along the same axis. On a standard 640 x 480 screen two players
    // get slices of 240 and twice the aspect: (0, 0, 640, 238) and (0, 240, 640, 240). On a wide
    // one they get slices of 320 and half the aspect: (0, 0, 318, 480) and (320, 0, 320, 480).
    const int slice = static_cast<int>(wide ? width : height) / players;
    const float aspect = wide ? RenderSys::GetScreenAspectRatio() / static_cast<float>(players)
                              : RenderSys::GetScreenAspectRatio() * static_cast<float>(players);
    char text[160];
    int written = std::snprintf(text, sizeof text, "layout %d player%s, %s:", players, players == 1 ? "" : "s",
                                wide ? "wide" : "standard");
    int offset = 0;
    // Counts from 1 so that i equal to players marks the last view, which keeps its full slice;
    // the slot numbers are therefore i - 1.
    for (int i = 1; i <= players; ++i)
    {
        const int gap = i == players ? 0 : kViewGap;
        const Qorv::Vector4 viewport = wide ? Qorv::Vector4(static_cast<float>(offset), 0.0f,
                                                            static_cast<float>(slice - gap), static_cast<float>(height))
                                            : Qorv::Vector4(0.0f, static_cast<float>(offset), static_cast<float>(width),
                                                            static_cast<float>(slice - gap));
        const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(i - 1);
        // The view is found by the player's id, while the HUD, the zones and the pointer window go
        // by slot number.
        const unsigned int viewId = player ? static_cast<unsigned int>(player->GetPlayerId()) : 0;
        if (CView* view = ViewManager::GetView(viewId))
        {
            view->SetViewport(viewport);
            view->SetAspectRatio(aspect);
        }
        // Moves on by the whole slice, gap included, so the 2 pixels stay empty between this view
        // and the next.
        offset += slice;
        ProtoControls::SetPointerWindowSize(i - 1, static_cast<int>(viewport.z), static_cast<int>(viewport.w));
        if (hud)
            hud->SetViewport(i - 1, viewport);
        if (CShellZoneManager* zones = CShellZoneManager::GetInstance(i - 1))
            zones->SetViewport(viewport);
        // snprintf returns the length it wanted, so after a cut written is 160 or more and later
        // views are left out of the log. Without this test the remaining size would wrap to a huge
        // number.
        if (written > 0 && written < static_cast<int>(sizeof text))
            written +=
                std::snprintf(text + written, sizeof text - written, "%s view %u (%d, %d, %d, %d)", i == 1 ? "" : ",",
                              viewId, static_cast<int>(viewport.x), static_cast<int>(viewport.y),
                              static_cast<int>(viewport.z), static_cast<int>(viewport.w));
    }
    Qorv::Log::Debug("GameSpecific", "%s", text);
}

// The level fades in from black, its listeners start, and its script sets it up.
void GameSpecific::PostLevelLoad(bool full)
{
    CHudManager::Instance().Show(CHudManager::kBothLayers);
    NetQex::PostLevelLoad();
    Qorv::FullscreenFade::Fade(Qorv::Color(0, 0, 0, 255), Qorv::Color(0, 0, 0, 0), kLevelFadeInSeconds, nullptr);
    CMissionManager::PostLevelLoad(full);
    CInventoryManager::PostLevelLoad();
    // Listener 0 is active even with no local players; the loop adds one for each further player.
    SoundManager::ActivateListener(0);
    for (int listener = 1; listener < CPlayerManager::smiNumLocalPlayers; ++listener)
        SoundManager::ActivateListener(static_cast<uint8_t>(listener));
    SoundManager::ProcessQueuedVolatileBankLoads();
    // Props spawned while the script sets up the level appear at once instead of fading in; the
    // fade is switched on again below for spawns during play.
    CGameOidProp::SetFadeInOnSpawn(false);
    // Must come before GBL_SetUpLevel, so that the script finds the story progress of the
    // requested start mission.
    applyStartMissionProgress();
    Lua::CallFunction("GBL_SetUpLevel");
    CGameOidProp::SetFadeInOnSpawn(true);
}

// The players' views go with the players, when the game mode de-initialises.
void GameSpecific::FlushLevel(bool fullFlush)
{
    CMissionManager::FlushLevel(fullFlush);
    CMission::FlushLevel();
    CQexLuaScriptModule::FlushLevel();
    CPickupObject::FlushLevel();
    CLandingPadUFO::FlushLevel();
    COutOfBoundsManager::FlushLevel();
    QEXShellControls::Shutdown();
    CShellZoneManager::FlushLevel();
    ProtoControls::StopVibration(-1);
    CAnimEventHandler::FlushLevel(fullFlush);
    CRagDoll::ShutDownManagement();
    CInventoryManager::FlushLevel();
    CGameOidAI::FlushLevel();
    B_MechAttack::ReleaseDeferred();
    CSpawner::FlushLevel();
    MPReferee::OnLevelFlush();
}

void GameSpecific::OnShellInit()
{
    CQexLuaScriptModule::InitLibrary();
    MPReferee::Init();
}

void GameSpecific::ReturnToShell()
{
    // An ini read can set this flag but not clear it, so the saved value is put back here before
    // the shell starts another game.
    g_bReallyStartAfterMission = g_bSavedStartAfterMission;
    // Back to one player, so the next HUD stream chosen is a single-view one.
    g_IniData.muNumLocalPlayers = 1;
    CMissionManager::SetAutosaveOnCompletion(false);
    // The ini may name a shell stream for each screen shape; a field left empty falls back to the
    // built-in name for that shape.
    const char* stream;
    if (RenderSys::IsWideScreen())
        stream = g_IniData.mszWideShellStreamFile[0] ? g_IniData.mszWideShellStreamFile : "SHELL_WII_WIDE.STREAM";
    else
        stream = g_IniData.mszStandardShellStreamFile[0] ? g_IniData.mszStandardShellStreamFile
                                                         : "SHELL_WII_STANDARD.STREAM";
    Game::RequestLoadLevel(stream, nullptr, false);
}

// Only the first half of the message depends on the reason. No level is requested: closing the
// dialog just ends the hold.
void GameSpecific::JoinFailed(bool full)
{
    showSessionMessage(full ? "MP_GameFull" : "MP_BadGameLink", "MP_ConnectReject", releaseHold);
}

// Browsing does not start until the dialog is closed, since networkGameLostDone does that; if no
// dialog can be shown it happens within this call.
void GameSpecific::NetworkGameLost()
{
    showSessionMessage("MP_BadGameLink", "MP_CannotFindPlayer", networkGameLostDone);
}

void GameSpecific::NetworkGameTimeout()
{
    // The session is flushed at once, not when the dialog closes; the close action then only has
    // to ask for the lobby.
    NetGame::Flush();
    showSessionMessage("MP_BadGameLink", "MP_CannotFindPlayer", networkGameTimeoutDone);
}

void GameSpecific::OnNetworkGameStart()
{}

// The dialog that would tell the player shows nothing here, so its close
// action runs at once rather than leaving the game in the pause for good.
void GameSpecific::NetworkLost(int)
{
    Game::SetPause(true);
    // No dialog is left with the close action: a later message's end must not
    // send the player to the shell a second time.
    Qorv::MessageDialog::SetStartHook(nullptr, nullptr);
    // Clearing this before the return to the shell also drops a close action that an earlier
    // session message may have left waiting.
    Qorv::MessageDialog::SetFinishHook(nullptr, nullptr);
    returnToShellAfterNetworkLoss(nullptr);
}

// The leaving player's id is ignored, and the leave is queued rather than carried out inside this
// callback.
void GameSpecific::PlayerLeft(unsigned short)
{
    NetGame::QueueLeaveGame();
}
