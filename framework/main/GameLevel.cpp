// Game: level changes. Requests are carried out at the start of the next frame,
// before the simulation: the current level is flushed, then the requested one
// is loaded (a full load reads the stream; an instance reload re-creates the
// placed objects from the instance chunk kept by the last full load).
//
// A load that fails (the stream is missing or broken, or it made no game mode)
// is reported and never presented as a loaded level: whatever it created is
// flushed again, and the last level that loaded is requested for the next frame.
// A failed instance reload flushes only the placed objects it made: it read no
// asset, so the level's assets stay for the fallback's load or the next reload.
// A stream that failed is not loaded again in this run until its file (or its
// language overlay) changes: a level whose script asks for a broken level would
// otherwise load the two in turn forever. With no level to fall back to, the
// game is left without a level and says so (IsWithoutLevel).
//
// Warnings raised during a change are counted and summed up in one line at its end.
#include "framework/main/CScene.h"
#include "framework/main/Game.h"

#include "engine/2d/SpriteBankManager.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/system/Status.h"
#include "engine/core/system/SystemTime.h"
#include "engine/core/system/TimeSync.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/texture/TextureDictionaryHandler.h"
#include "engine/gui/ScreenManager.h"
#include "engine/input/VibrationDevice.h"
#include "engine/shell/Manager.h"
#include "engine/shell/Objects.h"
#include "framework/effect/CEffect.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/MemoryLayout.h"
#include "framework/media/CCutscene.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/VideoManager.h"
#include "framework/motion/MotionManager.h"
#include "framework/net/NetGame.h"
#include "framework/object/CGameObject.h"
#include "framework/physics/CCollisionWorld.h"
#include "framework/render/RenderSys.h"
#include "framework/screen/CLoadingScreen.h"
#include "framework/script/Lua.h"
#include "framework/shell/ShellControls.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "framework/visual/CLightingStrategy.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/ViewFadeManager.h"
#include "framework/windows/CSpriteBank.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

using Qorv::CallTrace::Record;

const Game::SStreamLoader Game::kDefaultStreamLoader = {Qorv::StreamHandler::LoadStream,
                                                        Qorv::StreamHandler::ReloadInstanceChunks,
                                                        Qorv::StreamHandler::ClearStoredInstanceChunks};

namespace {

constexpr unsigned int kGameTicksPerFrameMax = 8;
constexpr unsigned int kMaxFailedLevels = 16;
constexpr unsigned int kStreamNameSize = 64;

void copyName(char* out, unsigned int size, const char* name)
{
    std::snprintf(out, size, "%s", name ? name : "");
}

// Nothing else starts the clock after a load, and a stopped clock gives no run
// time, so nothing would ever be drawn.
void restartGameClock()
{
    Qorv::TimeSync& clock = GameState::GetGameClock();
    clock.Init(GameSpecific::GetGameFrameLength(), kGameTicksPerFrameMax, false);
    clock.Reset();
    clock.StartClock();
}

// Vertex formats read from files are only sized when read: until they are
// resolved they describe no vertex and every mesh that uses them draws nothing.
// Resolving loads the GPU's vertex tables, so the render context is held.
void resolveVertexFormats()
{
    Record("VertexFormatManager::ResolveAllFormats");
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    if (context)
        context->_acquire();
    Qorv::VertexFormatManager::ResolveAllFormats();
    if (context)
        context->_release();
}

struct SLevelChange
{
    Game::ELevelChangeRequest meRequest = Game::kLevelChangeNone;
    bool mbMultiplayer = false;
    bool mbInProgress = false;                    // a level is being flushed or loaded
    bool mbSkipLoadingScreen = false;             // the current load found no loading screen
    bool mbShutdownLoadingScreen = false;         // the loading screen must be destroyed after the load
    bool mbWithoutLevel = false;                  // a load failed with no level to fall back to
    char mszLastGoodStream[kStreamNameSize] = {}; // the last level that loaded; the fallback of a failed load
};
SLevelChange sLevelChange;
Game::SStreamLoader sStreamLoader = Game::kDefaultStreamLoader;
Game::ScriptLibraryInit spScriptLibraryInit = nullptr;

// The network session's lobby asks for its level through the same request as
// everyone else.
void requestSessionLevel(const char* stream)
{
    Game::RequestLoadLevel(stream, nullptr, true);
}
[[maybe_unused]] const bool sbSessionLevelHook = (NetGame::SetLevelRequestHook(&requestSessionLevel), true);

void localisedPath(const char* streamName, char (&path)[Qorv::FileIO::kMaxPath])
{
    std::snprintf(path, sizeof(path), "LOCAL/%s/%s", Qorv::GetCurrentLanguage(), streamName);
    Qorv::FileIO::CorrectFileSeparators(path);
}

// What the disc says of a file: cheap to take, and it changes when the file is
// replaced or rewritten.
struct SFileStamp
{
    bool mbPresent = false;
    Qorv::FileIO::StatInfo mInfo;
};

SFileStamp stampOf(const char* path)
{
    SFileStamp stamp;
    Qorv::Status status;
    Qorv::FileIO::Stat(Qorv::FileIO::kDevice0, path, &stamp.mInfo, &status);
    stamp.mbPresent = status.Succeeded() && stamp.mInfo.type == 0;
    return stamp;
}

bool sameStamp(const SFileStamp& a, const SFileStamp& b)
{
    if (a.mbPresent != b.mbPresent)
        return false;
    if (!a.mbPresent)
        return true;
    const Qorv::DateAndTime& x = a.mInfo.modified;
    const Qorv::DateAndTime& y = b.mInfo.modified;
    return a.mInfo.size == b.mInfo.size && x.muYear == y.muYear && x.muMonth == y.muMonth && x.muDay == y.muDay &&
           x.muHour == y.muHour && x.muMinute == y.muMinute && x.muSecond == y.muSecond &&
           x.muMilliSecond == y.muMilliSecond;
}

struct SFailedLevel
{
    char mszStream[kStreamNameSize] = {};
    SFileStamp mStream, mLocalised;
    bool mbRefusalLogged = false;
};

// The streams that failed to load in this run; when full the oldest goes.
struct SFailedLevels
{
    SFailedLevel maLevels[kMaxFailedLevels];
    unsigned int muCount = 0;
    unsigned int muNext = 0;

    SFailedLevel* Find(const char* stream)
    {
        for (unsigned int i = 0; i < muCount; ++i)
            if (maLevels[i].mszStream[0] != '\0' && strcasecmp(maLevels[i].mszStream, stream) == 0)
                return &maLevels[i];
        return nullptr;
    }
    void Remember(const char* stream);
    void Forget(const char* stream)
    {
        if (SFailedLevel* level = Find(stream))
            level->mszStream[0] = '\0';
    }
};
SFailedLevels sFailedLevels;

void stampFiles(const char* stream, SFileStamp& streamStamp, SFileStamp& localisedStamp)
{
    char localised[Qorv::FileIO::kMaxPath];
    localisedPath(stream, localised);
    streamStamp = stampOf(stream);
    localisedStamp = stampOf(localised);
}

void SFailedLevels::Remember(const char* stream)
{
    SFailedLevel* level = Find(stream);
    if (!level)
    {
        level = &maLevels[muNext];
        muNext = (muNext + 1) % kMaxFailedLevels;
        if (muCount < kMaxFailedLevels)
            ++muCount;
    }
    copyName(level->mszStream, sizeof(level->mszStream), stream);
    stampFiles(stream, level->mStream, level->mLocalised);
    level->mbRefusalLogged = false;
}

// True when the stream failed before and neither of its files has changed since.
bool refuseFailedLevel(const char* stream)
{
    SFailedLevel* level = sFailedLevels.Find(stream);
    if (!level)
        return false;
    SFileStamp streamStamp, localisedStamp;
    stampFiles(stream, streamStamp, localisedStamp);
    if (!sameStamp(streamStamp, level->mStream) || !sameStamp(localisedStamp, level->mLocalised))
    {
        Qorv::Log::Info("Game", "level \"%s\" failed before but its file changed; loading it again", stream);
        level->mszStream[0] = '\0';
        return false;
    }
    if (!level->mbRefusalLogged)
        Qorv::Log::Warning("Game", "request to load \"%s\" refused: it failed to load and its file has not changed",
                           stream);
    level->mbRefusalLogged = true;
    return true;
}

// The warnings of one level change, summed up once it is over.
void reportLoadWarnings(const char* streamName)
{
    const unsigned int warnings = Qorv::Log::GetWarningCount();
    if (warnings != 0)
        Qorv::Log::Info("Game", "level \"%s\": %u warning%s", streamName, warnings, warnings == 1 ? "" : "s");
}

} // namespace

void Game::SetLevelScriptLibrary(ScriptLibraryInit init)
{
    spScriptLibraryInit = init;
}

void Game::SetStreamLoader(const SStreamLoader& loader)
{
    sStreamLoader = loader;
}

bool Game::IsLevelQueuedForLoad()
{
    return sLevelChange.meRequest == kLevelChangeFull;
}

Game::ELevelChangeRequest Game::GetLevelChangeRequest()
{
    return sLevelChange.meRequest;
}

bool Game::IsLevelChangeMultiplayer()
{
    return sLevelChange.mbMultiplayer;
}

void Game::CancelLevelChangeRequest()
{
    sLevelChange.meRequest = kLevelChangeNone;
}

void Game::ClearFallbackLevel()
{
    sLevelChange.mszLastGoodStream[0] = '\0';
}

void Game::ForgetFailedLevels()
{
    sFailedLevels = SFailedLevels();
    sLevelChange.mbWithoutLevel = false;
}

bool Game::IsWithoutLevel()
{
    return sLevelChange.mbWithoutLevel;
}

void Game::RequestLoadLevel(const char* streamName, const char* loadingScreen, bool multiplayer)
{
    if (sLevelChange.mbInProgress)
    {
        Qorv::Log::Warning("Game", "request to load \"%s\" during a level change is dropped",
                           streamName ? streamName : "");
        return;
    }
    if (refuseFailedLevel(streamName ? streamName : ""))
        return;
    sLevelChange.mbWithoutLevel = false;
    SetPause(false);
    GameState::SetCurrentStreamFilename(streamName);
    sLevelChange.meRequest = kLevelChangeFull;
    sLevelChange.mbMultiplayer = multiplayer;
    SoundManager::PauseAllSound();
    CLoadingScreen::SetFileName(loadingScreen);
}

void Game::RequestReloadInstances(bool multiplayer)
{
    if (sLevelChange.mbInProgress)
    {
        Qorv::Log::Warning("Game", "request to reload the instances during a level change is dropped");
        return;
    }
    if (GameState::IsPaused())
        TogglePause();
    sLevelChange.mbMultiplayer = multiplayer;
    sLevelChange.meRequest = kLevelChangeInstances;
}

void Game::FlushInstances()
{
    if (sLevelChange.mbInProgress)
        return;
    sLevelChange.mbInProgress = true;
    _flushLevel(false);
    sLevelChange.mbInProgress = false;
}

void Game::FlushLevel()
{
    if (sLevelChange.mbInProgress)
        return;
    sLevelChange.mbInProgress = true;
    _flushLevel(true);
    sLevelChange.mbInProgress = false;
}

bool Game::LoadStreamAndLocalizedStream(const char* streamName, bool storeInstances, bool progress)
{
    char localised[Qorv::FileIO::kMaxPath];
    localisedPath(streamName, localised);
    bool ok = true;
    // Most levels have no language overlay; only one that exists and fails counts.
    if (Qorv::FileIO::FileExists(Qorv::FileIO::kDevice0, localised, false, nullptr))
    {
        Record("LoadStream(local)");
        ok = sStreamLoader.mpLoadStream(localised, false, progress);
    }
    Record("LoadStream");
    return sStreamLoader.mpLoadStream(streamName, storeInstances, false) && ok;
}

void Game::_doLevelChange()
{
    if (sLevelChange.meRequest == kLevelChangeNone)
        return;
    const bool full = sLevelChange.meRequest != kLevelChangeInstances;
    Qorv::Log::ResetWarningCount();
    // A failed load requests the fallback level, which replaces the name.
    char streamName[sizeof(sLevelChange.mszLastGoodStream)];
    copyName(streamName, sizeof(streamName), GameState::GetCurrentStreamFilename());
    sLevelChange.mbInProgress = true;
    // The loading screen and, if the disc fails, the error screen draw from
    // their own threads while this one loads.
    if (Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent)
        context->HandOverGpu();
    _flushLevel(full);
    const bool loaded = _doLoadLevel(full);
    sLevelChange.mbInProgress = false;
    sLevelChange.meRequest = kLevelChangeNone;
    const char* stream = GameState::GetCurrentStreamFilename();
    if (loaded)
    {
        Qorv::Log::Info("Game", "level \"%s\" loaded (%s)", stream, full ? "full load" : "instance reload");
        copyName(sLevelChange.mszLastGoodStream, sizeof(sLevelChange.mszLastGoodStream), stream);
        sFailedLevels.Forget(stream);
    }
    else
    {
        // An instance reload failing says nothing about the stream's file.
        if (full)
            sFailedLevels.Remember(stream);
        _onLoadFailed(full);
    }
    reportLoadWarnings(streamName);
}

void Game::_onLoadFailed(bool full)
{
    const char* stream = GameState::GetCurrentStreamFilename();
    Qorv::Log::Error("Game", "level \"%s\" failed to load (%s); it is flushed and not presented", stream,
                     full ? "full load" : "instance reload");
    sLevelChange.mbInProgress = true;
    _flushLevel(full);
    sLevelChange.mbInProgress = false;
    restartGameClock();
    Qorv::SystemTime::GetSystemTime(guLastSystemTime);
    const char* lastGood = sLevelChange.mszLastGoodStream;
    const bool retry = !full || std::strcmp(lastGood, stream) != 0;
    if (lastGood[0] == '\0' || !retry)
    {
        Qorv::Log::Warning("Game", "no level to fall back to; running without a level");
        sLevelChange.mbWithoutLevel = true;
        return;
    }
    Qorv::Log::Info("Game", "falling back to \"%s\"", lastGood);
    char fallback[sizeof(sLevelChange.mszLastGoodStream)];
    copyName(fallback, sizeof(fallback), lastGood);
    RequestLoadLevel(fallback, nullptr, false);
}

void Game::_flushLevel(bool full)
{
    Record("Game::_flushLevel", full ? 1 : 0);
    GameState::SetLevelPresent(false);
    Record("vibration_clear");
    Qorv::Controls::vibration_clear();
    Record("DisableEventSending");
    Qorv::DisableEventSending();
    Record("GameSpecific::FlushLevel", full ? 1 : 0);
    GameSpecific::FlushLevel(full);
    Record("ViewFadeManager::Flush");
    ViewFadeManager::Flush();
    Record("CCutscene::Flush");
    CCutscene::Flush();
    Record("ConversationManager::Flush");
    ConversationManager::Flush();
    Record("CLightingStrategy::FreeCurrent");
    CLightingStrategy::FreeCurrent();
    Record("VideoManager::Flush");
    VideoManager::Flush();
    Record("ShellControls::Shutdown");
    ShellControls::Shutdown();
    Record("Shell::Manager::Shutdown");
    Qorv::Shell::Manager::Shutdown();
    if (!sLevelChange.mbMultiplayer)
    {
        Record("NetGame::Flush");
        NetGame::Flush();
    }
    Record("CHudManager::Stop");
    CHudManager::Instance().Stop();
    if (CGameMode* mode = GameState::GetGameMode())
    {
        Record("CGameMode::DeInit");
        mode->DeInit();
    }
    _flushObjects();
    if (full)
    {
        _flushAssets();
        CSpriteBank::ForgetStagedAssets();
        // The event names live until the animations that carry them are gone.
        Qorv::CAnimEventIdStore::FlushLevel();
    }
    _flushServices(full);
    GameState::SetPauseFlags(0);
    GameState::SetSimPauseRequestCount(0);
    GameState::SetReadyForRender(false);
}

void Game::_flushObjects()
{
    Record("LockDestructList", 1);
    CGameObject::LockDestructList(true);
    Record("MotionManager::Flush");
    MotionManager::Flush();
    Record("CGameObject::PurgeAllManagedObjects");
    CGameObject::PurgeAllManagedObjects();
    if (CGameMode* mode = GameState::GetGameMode())
    {
        Record("delete CGameMode");
        delete mode;
        GameState::SetGameMode(nullptr);
    }
    Record("CEffect::PurgeFireAndForgets");
    CEffect::PurgeFireAndForgets();
}

void Game::_flushAssets()
{
    Record("StreamHandler::ClearStoredInstanceChunks");
    sStreamLoader.mpClearStoredInstances();
    Record("AssetManager::DestroyAll");
    Qorv::AssetManager::Instance()->DestroyAll();
    Record("SpriteBankManager::DestroyAllBanks");
    Qorv::SpriteBankManager::Instance().DestroyAllBanks();
    Record("StringTableManager::Clear", 0);
    Qorv::StringTableManager::Instance()->Clear(false);
}

void Game::_flushServices(bool full)
{
    Record("RenderSys::Flush", full ? 1 : 0);
    RenderSys::Flush(full);
    Record("PhysicsManager::Flush");
    PhysicsManager::Flush();
    Record("SoundManager::Reset", full ? 1 : 0);
    SoundManager::Reset(full);
    Record("Lua::Shutdown");
    Lua::Shutdown();
    Record("FlushEvents");
    Qorv::FlushEvents();
    Record("EnableEventSending");
    Qorv::EnableEventSending();
    Record("CollisionMaterialManager::Flush");
    CollisionMaterialManager::Flush();
    Record("LockDestructList", 0);
    CGameObject::LockDestructList(false);
    if (full)
    {
        Record("PhysicsManager::Shutdown");
        PhysicsManager::Shutdown();
    }
}

bool Game::_doLoadLevel(bool full)
{
    Record("Game::_doLoadLevel", full ? 1 : 0);
    GameSpecific::OnLoadingScreenInit();
    if (full)
        _initLoadingScreen();
    Record("SetCurrentMemoryRegion", kMemRegionLevel);
    SetCurrentMemoryRegion(kMemRegionLevel);
    _initLevelRegistries();
    Record("Lua::Init", Qorv::Memory::kCategoryScripts);
    bool ok = Lua::Init(Qorv::Memory::kCategoryScripts);
    if (ok && spScriptLibraryInit)
    {
        Record("LuaLibGame::Init");
        spScriptLibraryInit();
    }
    _initShell();
    if (full)
    {
        Record("PhysicsManager::Init");
        PhysicsManager::SetWorldParametersHook(&GameSpecific::GetWorldPhysicsParameters);
        PhysicsManager::Init(GameSpecific::GetPhysicsFrameLength());
    }
    Record("GameSpecific::PreLoadStream", full ? 1 : 0);
    GameSpecific::PreLoadStream(full);
    if (full)
        Qorv::CAnimEventIdStore::PreLoadStream();
    ok = _loadLevelStreams(full) && ok;
    CGameMode* mode = GameState::GetGameMode();
    if (ok && !mode)
        Qorv::Log::Error("Game", "level \"%s\" created no game mode", GameState::GetCurrentStreamFilename());
    if (!ok || !mode)
    {
        _shutdownLevelRegistries();
        if (full && !sLevelChange.mbSkipLoadingScreen && sLevelChange.mbShutdownLoadingScreen)
            CLoadingScreen::Destroy();
        return false;
    }
    Record("GameSpecific::PostLoadStream", full ? 1 : 0);
    GameSpecific::PostLoadStream(full);
    Record("ConversationManager::PostLoadStream");
    ConversationManager::PostLoadStream();
    _linkAndInitLevel();
    _shutdownLevelRegistries();
    _finishLoad(full);
    return true;
}

bool Game::_loadLevelStreams(bool full)
{
    if (!full)
    {
        Record("StreamHandler::ReloadInstanceChunks");
        return sStreamLoader.mpReloadInstances();
    }
    const char* stream = GameState::GetCurrentStreamFilename();
    const bool ok = LoadStreamAndLocalizedStream(stream, true, true);
    if (!ok)
        Qorv::Log::Error("Game", "the level stream \"%s\" is missing or broken", stream);
    return ok;
}

void Game::_initShell()
{
    float scaleX = 1.0f, scaleY = 1.0f;
    RenderSys::GetLogicalPixelScale(scaleX, scaleY);
    Record("Shell::Manager::Init");
    Qorv::Shell::Manager::Init();
    Qorv::Shell::Manager::SetDisplayScale(scaleX, scaleY);
    Qorv::Shell::CoreObjects::RegisterAll();
    Record("ShellControls::Init");
    ShellControls::Init();
}

void Game::_linkAndInitLevel()
{
    Record("LockEnableDisable", 1);
    CGameObject::LockEnableDisable(true);
    Record("CGameObject::LinkAllPlacedObjects");
    CGameObject::LinkAllPlacedObjects();
    // The level's static collision makes the physics world (none without it).
    Record("CCollisionWorld::InitCollisionWorlds");
    if (CCollisionWorld::InitCollisionWorlds() != 0)
        Qorv::Log::Error("Game", "level \"%s\": its static collision could not be built",
                         GameState::GetCurrentStreamFilename());
    CGameMode* mode = GameState::GetGameMode();
    Record("CGameMode::Link");
    mode->Link();
    Record("CGameMode::Init");
    mode->Init();
    Record("CCollisionWorld::AddAllCollisionWorlds");
    CCollisionWorld::AddAllCollisionWorlds();
    if (CRenderWorld::spCurrent)
    {
        Record("CRenderWorld::Link");
        CRenderWorld::spCurrent->Link();
    }
    Record("GameSpecific::PreInitPlacedObjects");
    GameSpecific::PreInitPlacedObjects();
    Record("CGameObject::InitAllPlacedObjects");
    CGameObject::InitAllPlacedObjects();
    Record("GameSpecific::PostInitPlacedObjects");
    GameSpecific::PostInitPlacedObjects();
    Record("LockEnableDisable", 0);
    CGameObject::LockEnableDisable(false);
    Record("CGameObject::MaintainDefferedLists");
    CGameObject::MaintainDefferedLists();
}

void Game::_finishLoad(bool full)
{
    Record("CHudManager::Start");
    CHudManager::Instance().Start();
    Record("ConversationManager::PostInit");
    ConversationManager::PostInit();
    Record("CGameMode::PostObjectInit");
    GameState::GetGameMode()->PostObjectInit();
    Record("ScreenManager::SetControllerConfig");
    Qorv::ScreenManager& screens = Qorv::ScreenManager::Instance();
    screens.SetConsoleController(0);
    screens.SetControllerConfig(Qorv::UserInputControllerConfig{{0, 0, 1, 8, 1, 11, 10}});
    restartGameClock();
    if (full && !sLevelChange.mbSkipLoadingScreen && sLevelChange.mbShutdownLoadingScreen)
    {
        Record("CLoadingScreen::Destroy");
        CLoadingScreen::Destroy();
    }
    resolveVertexFormats();
    GameSpecific::OnLoadingScreenDone();
    Record("NetGame::OnLevelLoadComplete");
    NetGame::OnLevelLoadComplete();
    Record("GameSpecific::PostLevelLoad", full ? 1 : 0);
    GameSpecific::PostLevelLoad(full);
    // A scene starts once its level is set up, before the level's first frame.
    CScene::OnLevelSetUp();
    Qorv::SystemTime::GetSystemTime(guLastSystemTime);
    GameState::SetLevelPresent(true);
    Record("CGameObject::MaintainDefferedLists");
    CGameObject::MaintainDefferedLists();
}

// The loading screen's file: the one given with the request (used once), else the
// game's default; none for the start-up stream. Its stream loads into Scratch.
void Game::_initLoadingScreen()
{
    char name[256];
    copyName(name, sizeof(name), CLoadingScreen::GetFileName());
    if (name[0] != '\0')
        CLoadingScreen::ClearFileName();
    else
        copyName(name, sizeof(name), GameSpecific::GetLoadingScreenFilename());
    sLevelChange.mbShutdownLoadingScreen = name[0] != '\0';
    sLevelChange.mbSkipLoadingScreen = true;
    if (!sLevelChange.mbShutdownLoadingScreen)
        return;
    if (!Qorv::FileIO::FileExists(Qorv::FileIO::kDevice0, name, false, nullptr))
    {
        Qorv::Log::Debug("Game", "no loading screen \"%s\" on the disc", name);
        return;
    }
    sLevelChange.mbSkipLoadingScreen = false;
    Record("SetCurrentMemoryRegion", kMemRegionScratch);
    SetCurrentMemoryRegion(kMemRegionScratch);
    _initLevelRegistries();
    Record("LoadingScreen");
    // The loading screen keeps the texture dictionaries of its own stream.
    const Qorv::TextureDictionaryHandler::Callback previous =
        Qorv::TextureDictionaryHandler::GetTextureDictionaryCallback();
    Qorv::TextureDictionaryHandler::SetTextureDictionaryCallback(
        [](unsigned int dictionary) { CLoadingScreen::OnTextureDictionaryLoaded(dictionary); });
    const bool loaded = LoadStreamAndLocalizedStream(name, false, false);
    Qorv::TextureDictionaryHandler::SetTextureDictionaryCallback(previous);
    CGameObject::LinkAllPlacedObjects();
    CGameObject::InitAllPlacedObjects();
    const bool linked = loaded && CLoadingScreen::Link();
    _shutdownLevelRegistries();
    if (!linked)
    {
        Qorv::Log::Warning("Game", "the loading screen \"%s\" did not load; none is shown", name);
        CLoadingScreen::Destroy();
        sLevelChange.mbSkipLoadingScreen = true;
        return;
    }
    Record("CLoadingScreen::Init");
    CLoadingScreen::Init();
}

// The id registries exist only while a level (or its loading screen) loads.
void Game::_initLevelRegistries()
{
    Record("UidRegistry::Init");
    Qorv::UidRegistry::Init(&GameTempToken);
    Record("UidListManager::Init");
    Qorv::UidListManager::Init(&GameTempToken);
    Record("InitStructRegistry::Init");
    Qorv::InitStructRegistry::Init();
}

void Game::_shutdownLevelRegistries()
{
    Record("InitStructRegistry::Shutdown");
    Qorv::InitStructRegistry::Shutdown();
    Record("UidRegistry::Shutdown");
    Qorv::UidRegistry::Shutdown();
    Record("UidListManager::Shutdown");
    Qorv::UidListManager::Shutdown();
}
