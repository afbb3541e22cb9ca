#include "framework/hooks/GameSpecific.h"

#include "engine/collision/PhysicsManager.h"
#include "engine/collision/ragdoll/RagDoll.h"
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/MessageDialog.h"
#include "engine/core/system/TimeSync.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/input/DebugControls.h"
#include "framework/anim/CAnimEventHandler.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"
#include "framework/main/GameMain.h"
#include "framework/menu/CScriptMenu.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/net/CLobbyView.h"
#include "framework/net/NetGame.h"
#include "framework/prop/CBasePickup.h"
#include "framework/render/RenderSys.h"
#include "framework/script/Lua.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "game/ai/AIManager.h"
#include "game/main/GameControls.h"
#include "game/main/NetQex.h"
#include "game/player/ProtoControls.h"
#include "game/world/QexPhysics.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kDynamicShadows = 16;
constexpr int kHighDetailShadows = 3;
constexpr unsigned int kHudLayer1Sprites = 32;
constexpr unsigned int kHudSprites = 512; // every other layer
constexpr unsigned int kPickupPlayerDetectLayer = 15;
constexpr unsigned int kPickupDynamicLayer = 27;
constexpr unsigned int kSplineFollowerSlots = 30;
// The save storage: five slots of one 16,384-byte record each, eight banner icons.
constexpr int kSaveSlots = 5;
constexpr int kSaveBufferSize = 16384;
constexpr int kSaveBannerIcons = 8;

// Shows a pair of string-table messages while the simulation is held; when no
// dialog can be shown the hold is released at once. True when shown.
bool showHeldMessage(const char* first, const char* second)
{
    Game::PushSimPauseRequest();
    if (Qorv::MessageDialog::Show(first) && Qorv::MessageDialog::Show(second))
        return true;
    Game::PopSimPauseRequest();
    return false;
}

} // namespace

const unsigned int GameSpecific::gu_MAX_BLOB_SHADOWS = 170;

void GameSpecific::GetInitializationParameters(SInitializationParameters& params)
{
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

void GameSpecific::PostInit()
{
    GameControls::Init();
    DebugControls::Init(0, 0, true);
    NetQex::Init();
    QexPhysics::Init();
    PhysicsManager::SetKeyframedObjectsCollide(true); // every world of this game
    TUpdateListClient<CSplineFollow>::UpdateListInit(kSplineFollowerSlots);
    AIManager::Init();
    Qorv::SaveDataManager::InitStruct storage = {kSaveSlots, kSaveBufferSize, kSaveBannerIcons};
    Qorv::SaveDataManager::Init(&storage);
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

void GameSpecific::ControlsUpdate()
{
    ProtoControls::Update();
    DebugControls::Update();
}

void GameSpecific::PostRender()
{
    // Sounds and effects of this frame's animation events appear together, after it is drawn.
    if (CAnimEventHandler::HasInstance())
        CAnimEventHandler::Instance()->ProcessEvents();
    CLobbyView::RenderAll();
}

bool GameSpecific::IsSavingEnabled()
{
    return Qorv::SaveDataManager::SavingIsEnabled();
}

namespace {
int siScriptedMoodLevel = 0;
} // namespace

int GameSpecific::GetMoodLevel()
{
    return std::clamp(siScriptedMoodLevel, 0, 4);
}

void GameSpecific::SetScriptedMoodLevel(int level)
{
    siScriptedMoodLevel = level;
}

const char* GameSpecific::GetLoadingScreenFilename()
{
    if (std::strcmp(GameState::GetCurrentStreamFilename(), kStartupStream) == 0)
        return "";
    return "loading_screen0.stream";
}

void GameSpecific::OnLoadingScreenInit()
{}

void GameSpecific::OnLoadingScreenDone()
{}

void GameSpecific::PreLoadStream(bool fullLoad)
{
    QexPhysics::PreInit();
    CRagDoll::InitManagement();
    CAnimEventHandler::PreLoadStream(fullLoad);
    CBasePickup::suPlayerDetectPhysicsLayer = kPickupPlayerDetectLayer;
    CBasePickup::suDynamicPhysicsLayer = kPickupDynamicLayer;
    if (Lua::GetLuaState())
        CScriptMenu::InitLuaLib();
}

void GameSpecific::PostLoadStream(bool)
{}

void GameSpecific::PreInitPlacedObjects()
{}

void GameSpecific::PostInitPlacedObjects()
{}

// The level's script sets the level up once its objects are initialised and
// its sound can be heard: one listener per local player (one until players exist).
void GameSpecific::PostLevelLoad(bool)
{
    SoundManager::ActivateListener(0);
    SoundManager::ProcessQueuedVolatileBankLoads();
    Lua::CallFunction("GBL_SetUpLevel");
}

void GameSpecific::FlushLevel(bool fullFlush)
{
    CRagDoll::ShutDownManagement();
    CAnimEventHandler::FlushLevel(fullFlush);
}

void GameSpecific::JoinFailed(bool full)
{
    showHeldMessage(full ? "MP_GameFull" : "MP_BadGameLink", "MP_ConnectReject");
}

void GameSpecific::NetworkGameLost()
{
    showHeldMessage("MP_BadGameLink", "MP_CannotFindPlayer");
}

void GameSpecific::NetworkGameTimeout()
{
    NetGame::Flush();
    if (!showHeldMessage("MP_BadGameLink", "MP_CannotFindPlayer"))
        Game::RequestLoadLevel("lobby.stream", nullptr, false);
}

void GameSpecific::OnNetworkGameStart()
{}

void GameSpecific::NetworkLost(int)
{
    Game::SetPause(true);
}

void GameSpecific::PlayerLeft(unsigned short)
{
    NetGame::QueueLeaveGame();
}
