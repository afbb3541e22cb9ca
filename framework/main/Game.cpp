/*
 * Brings the game up in two stages and quiets the hardware on the way out. InitSysCore comes
 * first: it stores the disc mode and sets up the kernel, memory and file access. Init then starts
 * the services on top through InitAssetHandlers and the local helpers, handing them one
 * InitializationParameters filled in by GameSpecific. The later stage relies on the earlier one,
 * for example when the sound set-up reads the disc mode back from GameState. Start-up calls are
 * mostly preceded by a Record of their name and key arguments, so the trace shows the order taken
 * and the last step begun.
 */
#include "framework/main/Game.h"

#include "engine/collision/CollisionMaterialsHandler.h"
#include "engine/collision/CollisionMeshHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/LuaHandler.h"
#include "engine/core/asset/TextResource.h"
#include "engine/core/containers/LinkedList.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/Streaming.h"
#include "engine/core/memory/CoreMem.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/system/Kernel.h"
#include "engine/core/system/MessageDialog.h"
#include "engine/core/system/StringDialog.h"
#include "engine/core/system/SysUtils.h"
#include "engine/core/system/SystemTime.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/anim/AnimHandler.h"
#include "engine/gfx/anim/SplineHandler.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/RenderObjectHandler.h"
#include "engine/gfx/render/RenderWorldHandler.h"
#include "engine/gfx/texture/TextureDictionaryHandler.h"
#include "engine/gfx/texture/TextureReferenceHandler.h"
#include "engine/gui/GuiLibraries.h"
#include "engine/gui/ScreenManager.h"
#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/input/InputDevices.h"
#include "engine/shell/ShellDataHandler.h"
#include "engine/shell/Variable.h"
#include "engine/sound/VoiceBackend.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/control/CoreControls.h"
#include "framework/control/PointerManager.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/CSaveData.h"
#include "framework/main/MemoryLayout.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/CutsceneDataHandler.h"
#include "framework/media/VideoManager.h"
#include "framework/motion/MotionManager.h"
#include "framework/net/NetGame.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/render/RenderSys.h"
#include "framework/screen/CSystemErrorScreen.h"
#include "framework/screen/HomeMenu.h"
#include "framework/sound/AudioMarkerHandler.h"
#include "framework/sound/SoundBankHandler.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundRefHandler.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/ViewFadeManager.h"
#include "platform/EnableFPUExceptions.h"
#include "platform/GpuBackend.h"
#include "platform/HostDisc.h"
#include "platform/HostThread.h"
#include "platform/HostTime.h"
#include "platform/Log.h"

using Qorv::CallTrace::Record;

Qorv::SystemTime guLastSystemTime;

Qorv::Memory::Token Game::GameTempToken(Qorv::Memory::kTemporary, "GameTemp", Qorv::Memory::kCategoryNone, 0);

namespace {

// Goes from the general to the specific: the factory first, then the core and game properties,
// then the shell variables. Init runs this before rendering, input and the asset handlers.
void initPropertySystem()
{
    Record("PropertyFactory::Init");
    Qorv::PropertyFactory::Init();
    Record("CoreProperties::Init");
    Qorv::CoreProperties::Init();
    Record("GameProperties::Init");
    Qorv::GameProperties::Init();
    Record("Shell::Variable::Init");
    Qorv::Shell::Variable::Init();
}

// Runs after InitAssetHandlers. The current language is asked for twice, by the error screen and
// by the conversations, so both start in the same one.
void initScreensAndText()
{
    Record("ViewFadeManager::Init");
    ViewFadeManager::Init();
    Record("CSaveData::Init");
    CSaveData::Init();
    Record("Streaming::Init");
    Qorv::Streaming::Init();
    Record("StringTableManager::Init");
    Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG");
    Record("CSystemErrorScreen::Init");
    // Set ahead of CSystemErrorScreen::Init, so the language is already in place when Init runs.
    CSystemErrorScreen::SetLanguage(Qorv::GetCurrentLanguage());
    CSystemErrorScreen::Init();
    // Filled in by reference; the zeros are what ConversationManager gets for a button the game
    // leaves alone.
    unsigned int skipLine = 0, skipConversation = 0;
    GameSpecific::GetConversationButtons(skipLine, skipConversation);
    Record("ConversationManager::Init", static_cast<int>(skipLine), static_cast<int>(skipConversation));
    ConversationManager::Init("CONV", Qorv::GetCurrentLanguage(), skipLine, skipConversation);
}

void initHudAndDialogs()
{
    Record("lib_2d_init");
    lib_2d_init();
    Record("CHudManager::Init");
    CHudManager::Init();
    // Each layer gets its own sprite limit from the game. kNumLayers is the end of the range and
    // not a layer itself, so a layer added before it in the enum is picked up here and
    // GameSpecific must have a limit for it.
    for (unsigned int layer = CHudManager::kLayer0; layer < CHudManager::kNumLayers; ++layer)
    {
        const auto hudLayer = static_cast<CHudManager::EHudLayer>(layer);
        const unsigned int sprites = GameSpecific::GetHudLayerMaxSprites(hudLayer);
        Record("CHudManager::InitializeHud", static_cast<int>(layer), static_cast<int>(sprites));
        CHudManager::Instance().InitializeHud(hudLayer, sprites);
    }
    Record("GameSpecific::InitProductIDAndRating");
    // Comes before NetGame::Init below, which is handed GetProductID().
    GameSpecific::InitProductIDAndRating();
    Record("MessageDialog::Init");
    // Both dialogs are given the same AreButtonsSwapped() answer, so the player finds confirm and
    // cancel in the same places in each.
    Qorv::MessageDialog::Init(GameSpecific::AreButtonsSwapped());
    Record("StringDialog::Init");
    Qorv::StringDialog::Init(GameSpecific::AreButtonsSwapped());
    Record("NetGame::Init", static_cast<int>(GameSpecific::GetPacketTypeCount()));
    NetGame::Init(GameSpecific::GetProductID(), GameSpecific::GetPacketTypeCount());
    Record("CoreControls::Init");
    CoreControls::Init();
}

// Start-up allocations are not expected to fail; when one does, the program stops
// with a message instead of running with a null service.
bool initObjectServices(const Game::InitializationParameters& params)
{
    Record("lib_gui_init");
    lib_gui_init();
    Record("ScreenManager::Init");
    Qorv::ScreenManager::Init();
    Record("PropertyListRegistrar::Init");
    Qorv::PropertyListRegistrar::Init();
    Record("CGameObject::InitGlobalLists");
    CGameObject::InitGlobalLists();
    Record("CEffect::InitGlobalLists");
    CEffect::InitGlobalLists();
    Record("new CObjectRegistry");
    // The registry is published through its static pointer at once; the check at the end of this
    // function reads that pointer back.
    CObjectRegistry::spCurrentManager = new CObjectRegistry();
    Record("VideoManager::Init", params.miVideoSkipButton);
    VideoManager::Init(params.miVideoSkipButton);
    Record("SoundManager::Init", static_cast<int>(GameSpecific::GetSoundPoolSize()));
    // Passes on the mode that InitSysCore stored in GameState, before SoundManager::Init runs.
    SoundManager::SetDiscMode(GameState::IsDiscMode());
    SoundManager::Init(GameSpecific::GetSoundPoolSize());
    Record("new CUpdateManager");
    GameState::SetUpdateManager(new CUpdateManager());
    Record("MotionManager::Init", static_cast<int>(GameSpecific::GetNumUpdatePhases()));
    MotionManager::Init(GameSpecific::GetNumUpdatePhases());
    // Tests both allocations together, after the motion manager has started. On false the services
    // started so far stay up, and Init returns before the pad, the views and
    // GameSpecific::PostInit.
    if (!CObjectRegistry::spCurrentManager || !GameState::GetUpdateManager())
    {
        Qorv::Log::Error("Game", "Init: out of memory for the object registry or the update manager");
        return false;
    }
    return true;
}

void createSystemPad(const Game::InitializationParameters& params)
{
    Record("new Controls::Controller", params.miConsoleController, static_cast<int>(params.muControllerConfiguration));
    auto* pad = new Qorv::Controls::Controller;
    // Handed over before the null test, so GameState holds whatever the allocation gave. A missing
    // pad only skips its configuration and does not make Init fail.
    GameState::SetSystemPad(pad);
    if (!pad)
        return;
    pad->SetConsoleController(params.miConsoleController);
    pad->SetConfiguration(params.muControllerConfiguration);
}

void initViewsAndHome(const Game::InitializationParameters& params)
{
    unsigned int cameras = 0, views = 0;
    // One call fills both limits, cameras first and views second, while the managers below start
    // in the opposite order. Keep the arguments in step when changing either.
    GameSpecific::GetMaxCamerasAndViews(cameras, views);
    Record("ViewManager::Init", static_cast<int>(views));
    ViewManager::Init(views);
    Record("CameraManager::Init", static_cast<int>(cameras));
    CameraManager::Init(cameras);
    Record("PointerManager::Init");
    PointerManager::Init();
    Record("EnableFPUExceptions");
    // Placed near the end, so the set-up above runs before this switch; the home menu and the
    // game's PostInit run after it.
    EnableFPUExceptions(true);
    Record("HomeMenu::Init", params.miHomeMenuFallbackLanguage);
    HomeMenu::Init(params.miHomeMenuFallbackLanguage, params.mbHomeMenuOpaque, params.mbHomeMenuSaving);
    Record("GameSpecific::PostInit");
    // The last step of Init, so the game's own code finds the services above already started.
    GameSpecific::PostInit();
}

} // namespace

// The order carries the dependencies: the memory layout is described before the memory manager is
// built from it, and file access comes after both. The result is always true.
bool Game::InitSysCore(bool discMode)
{
    GameState::SetDiscMode(discMode);
    Record("Kernel::Init");
    Qorv::Kernel::Init();
    // Registered right after the kernel starts, so the hook can be called before Init has set up
    // rendering; _platformPreShutdown therefore tests the render context first.
    Qorv::Kernel::RegisterPlatformPreShutdown(Game::_platformPreShutdown);
    Record("GameSpecific::SetupMemoryLayout");
    GameSpecific::SetupMemoryLayout();
    Record("InitMemoryManager");
    InitMemoryManager();
    Record("CoreMem::Init");
    Qorv::CoreMem::Init();
    Record("FileIO::Init");
    Qorv::FileIO::Init(discMode ? Qorv::FileIO::kDeviceModeDisc : Qorv::FileIO::kDeviceModeHost, nullptr);
    // Passes the function itself, not its result, so the drive status can be asked for afresh
    // later.
    GameState::SetDriveStatusSource(Qorv::Platform::DiscGetDriveStatus);
    return true;
}

// Runs a table of name and function pairs from top to bottom, with AssetManager ahead of the
// handlers. A new handler needs one row, placed after whatever it depends on, and its Init must
// take no arguments and return nothing.
void Game::InitAssetHandlers()
{
    struct SStep
    {
        const char* mpName;
        void (*mpInit)();
    };
    static const SStep kSteps[] = {
        {"AssetManager::Init", Qorv::AssetManager::Init},
        {"TextResource::Init", Qorv::TextResource::Init},
        {"LuaHandler::Init", Qorv::LuaHandler::Init},
        {"RenderObjectHandler::Init", Qorv::RenderObjectHandler::Init},
        {"RenderWorldHandler::Init", Qorv::RenderWorldHandler::Init},
        {"TextureDictionaryHandler::Init", Qorv::TextureDictionaryHandler::Init},
        {"AnimHandler::Init", Qorv::AnimHandler::Init},
        {"SplineHandler::Init", Qorv::SplineHandler::Init},
        {"TextureReferenceHandler::Init", Qorv::TextureReferenceHandler::Init},
        {"CollisionMeshHandler::Init", CollisionMeshHandler::Init},
        {"CollisionMaterialsHandler::Init", CollisionMaterialsHandler::Init},
        {"SoundRefHandler::Init", SoundRefHandler::Init},
        {"AudioMarkerHandler::Init", AudioMarkerHandler::Init},
        {"ShellDataHandler::Init", ShellDataHandler::Init},
        {"SoundBankHandler::Init", SoundBankHandler::Init},
        {"CutsceneDataHandler::Init", CutsceneDataHandler::Init},
    };
    for (const SStep& step : kSteps)
    {
        Record(step.mpName);
        step.mpInit();
    }
}

// Expects InitSysCore to have run. False comes only from initObjectServices; the other helpers
// report nothing back.
bool Game::Init()
{
    InitializationParameters params;
    Record("GameSpecific::GetInitializationParameters");
    GameSpecific::GetInitializationParameters(params);
    Record("LinkedList::Init");
    // The allocator for the global linked lists is set before any of the services below start.
    Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
    Record("SysUtils::RegisterCallback");
    Qorv::SysUtils::RegisterCallback(Game::SysUtilsActivationChange);
    initPropertySystem();
    Record("RenderSys::Init");
    RenderSys::Init();
    Record("SystemTime::Init");
    Qorv::SystemTime::Init();
    Record("Controls::Init");
    // The empty braces give every member its default, so no setting is passed on uninitialised.
    const Qorv::Controls::InitData controlsData = {};
    Qorv::Controls::Init(&controlsData);
    InitAssetHandlers();
    initScreensAndText();
    initHudAndDialogs();
    if (!initObjectServices(params))
        return false;
    createSystemPad(params);
    initViewsAndHome(params);
    return true;
}

// Blank the picture, let the mixer leave its critical section, stop every
// voice, then recalibrate the four pad ports one by one.
void Game::_platformPreShutdown()
{
    const Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    // Without a context that is set up there is no picture to blank, and the sound and pad steps
    // still run.
    if (context && context->IsSetUp())
        Qorv::Platform::GpuSetBlack();
    // Polls with a sleep between checks, which leaves processor time for the mixer to finish. The
    // voices are stopped only once the region is free.
    while (SoundManager::InCriticalRegion())
        Qorv::Platform::ThreadSleep(5);
    Qorv::Sound::StopAllHwVoices();
    Qorv::Controls::RecalibratePads();
}
