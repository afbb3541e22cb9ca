// Game::Run: one frame of the program, and the hooks the render system calls.
#include "framework/main/Game.h"

#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/system/CallTrace.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/system/Kernel.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/io/Streaming.h"
#include "engine/input/VibrationDevice.h"
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/SystemTime.h"
#include "engine/core/system/TimeSync.h"
#include "engine/gfx/view/CameraManager.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderSys.h"
#include "engine/gfx/view/ViewFadeManager.h"
#include "engine/gfx/view/ViewManager.h"
#include "engine/gui/ScreenManager.h"
#include "engine/shell/Manager.h"
#include "engine/shell/ShellControls.h"
#include "engine/sound/SoundManager.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/main/CGameMode.h"
#include "framework/object/CGameObject.h"
#include "framework/hud/CHudManager.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/main/CSaveData.h"
#include "framework/update/CUpdateManager.h"
#include "framework/media/ConversationManager.h"
#include "framework/screen/HomeMenu.h"
#include "framework/net/NetGame.h"
#include "framework/control/PointerManager.h"
#include "framework/media/VideoManager.h"
#include "framework/hooks/GameSpecific.h"

namespace {

constexpr int kDriveReady = 0;

constexpr unsigned int kRemoteCount = 4;

int driveStatus()
{
    return Game::spDriveStatusSource ? Game::spDriveStatusSource() : kDriveReady;
}

constexpr int kHomeInput = 9;

// Takes a press of the HOME input of a remote, so it opens the menu only once.
bool takeHomePress(unsigned int remote)
{
    Qorv::Controls::ConsoleController* controller = Qorv::Controls::console_controls_request(static_cast<int>(remote));
    if (!controller || controller->Input(kHomeInput) <= 0)
        return false;
    controller->ClearInput(kHomeInput);
    return true;
}

// Not during an error pause, not while open, not while a video may be skipped
// later but not yet, and never with corrupt system memory.
bool homeMenuMayOpen()
{
    if (Game::IsPausedDueToError() || HomeMenu::m_bActive)
        return false;
    if (VideoManager::IsPlaying() && !VideoManager::IsInterruptible(false) && VideoManager::IsInterruptible(true))
        return false;
    return !Qorv::Kernel::IsNANDSystemMemoryCorrupt();
}

} // namespace

void Game::Run()
{
    _updateHomeMenu();
    if (HomeMenu::m_bActive)
        return;
    Qorv::Kernel::Update();
    Qorv::Memory::Update();
    Qorv::FileIO::AsynchLoader::Update();
    _doLevelChange();
    NetGame::Update(sfLastRunTime); // the previous frame's run time
    _update();
    _renderStep();
    CGameObject::MaintainDefferedLists();
}

void Game::_update()
{
    _levelRunningUpdate();
    Qorv::ScreenManager::Instance().Update(sfLastRunTime);
    CHudManager::Instance().Update();
    VideoManager::Update(sfElapsedFrameTime);
    CSaveData::Update();
    Qorv::Streaming::Pump();
}

void Game::_levelRunningUpdate()
{
    Qorv::SystemTime now, elapsed;
    Qorv::SystemTime::GetSystemTime(now);
    Qorv::SystemTime::Subtract(elapsed, now, guLastSystemTime);
    sfElapsedFrameTime = elapsed.GetSeconds();
    guLastSystemTime = now;

    Qorv::Controls::Update();
    if (spPad)
        spPad->Update();

    Qorv::TimeSync& clock = *spGameSimTimeSync;
    clock._updateTimer();
    unsigned int ticks = clock.muPendingTicks;
    if (!clock.mbKeepPendingTicks)
        clock.muPendingTicks = 0;
    const float dt = sfTimeScale * clock.mfTickLength;
    sfLastSimTime = static_cast<float>(ticks) * dt;

    const bool stopped = IsPaused() || IsSimPaused();
    if (stopped || ticks > 0)
    {
        Qorv::CallTrace::Record("GameSpecific::ControlsUpdate");
        GameSpecific::ControlsUpdate();
    }
    if (spGameMode)
        spGameMode->SystemTickUpdate();

    // The run time follows the same lead rule as the simulation; the time scale
    // enters through dt and once more here.
    const uint32_t runTicks =
        Qorv::TimeSync::TakeTicks(clock.mfRunAccumulator, clock.mfTickLength, clock.muLeadAllowance);
    sfLastRunTime = sfTimeScale * (static_cast<float>(runTicks) * dt);

    if (!NetGame::InMultiplayerGame() && ticks > 1 && ticks > GameSpecific::GetSimTickCap())
        ticks = GameSpecific::GetSimTickCap();

    if (stopped)
        SoundManager::Update(sfLastRunTime);
    else
    {
        for (unsigned int i = 0; i < ticks; ++i)
        {
            NetGame::PerTickUpdate();
            if (!NetGame::CanAdvance())
                break;
            _runTick(i, dt);
        }
        sbReadyForRender = true;
    }
    ViewFadeManager::Update(sfLastRunTime);
    ConversationManager::Update(sfLastRunTime);
    if (spGameMode)
        spGameMode->GameRunUpdate(sfLastRunTime);
}

void Game::_runTick(unsigned int index, float dt)
{
    CGameObject::LockEnableDisable(true);
    SoundManager::PerTickUpdate(dt);
    if (index > 0)
    {
        Qorv::CallTrace::Record("GameSpecific::ControlsUpdate");
        GameSpecific::ControlsUpdate();
    }
    RenderSys::EarlyUpdate(dt);
    const bool modeRuns = spGameMode && SoundManager::IsInitialized();
    if (modeRuns)
        spGameMode->PreCollideUpdate(dt);
    CDynamicShadow::PrePhysicsUpdate(dt);
    PhysicsManager::Poll(dt);
    TriggerPhantomShape::ProcessDeferredLeaves();
    if (modeRuns)
        spGameMode->PostCollideUpdate(dt);
    CameraManager::ManageCameras(dt);
    ViewManager::ManageViews(dt);
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    SoundManager::Update(dt);
}

void Game::_renderStep()
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    if (!context)
        return;
    if (!context->_tryAcquire())
    {
        _enterErrorPause();
        return;
    }
    if (sbPausedDueToError && driveStatus() == kDriveReady)
    {
        sbPausedDueToError = false;
        VideoManager::Resume();
        if (!sbPausedPriorToError)
            SetPause(false);
        sbPausedPriorToError = false;
    }
    RenderSys::WallClockUpdate(sfElapsedFrameTime);
    if (sfLastRunTime != 0.0f && !IsLevelQueuedForLoad())
    {
        CGameObject::LockEnableDisable(true);
        ShellControls::PreRenderUpdate(sfLastRunTime);
        RenderSys::PreRenderUpdate(sfLastRunTime);
        if (CRenderWorld::spCurrent)
            CRenderWorld::spCurrent->PreRenderUpdate(sfLastRunTime);
        if (spUpdateManager)
            spUpdateManager->PerFrameUpdate(sfLastRunTime);
        RenderSys::Render();
        Qorv::SaveDataManager::Update(sfLastRunTime);
        CGameObject::LockEnableDisable(false);
    }
    context->_release();
}

// Another thread (the error or loading screen) is drawing: hold the game until
// this thread gets the picture back and the disc is readable.
void Game::_enterErrorPause()
{
    if (sbPausedDueToError)
        return;
    VideoManager::Pause();
    Qorv::Controls::vibration_clear();
    sbPausedPriorToError = IsPaused();
    SetPause(true);
    sbPausedDueToError = true;
}

void Game::_updateHomeMenu()
{
    if (homeMenuMayOpen())
    {
        for (unsigned int remote = 0; remote < kRemoteCount; ++remote)
        {
            if (takeHomePress(remote))
            {
                HomeMenu::Start();
                break;
            }
        }
        if (HomeMenu::m_bActive)
        {
            Qorv::Controls::vibration_clear();
            SoundManager::PauseAllSound();
            VideoManager::Pause();
            PushSimPauseRequest();
        }
    }
    if (HomeMenu::m_bActive)
        _serveHomeMenu();
}

void Game::_serveHomeMenu()
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    if (context)
        context->BeginFrame();
    const int result = HomeMenu::Update();
    if (context)
    {
        context->EndFrame();
        context->SwapBuffers();
    }
    if (result == 0)
    {
        HomeMenu::Stop();
        SoundManager::ResumeAllSound();
        VideoManager::Resume();
        PopSimPauseRequest();
    }
    else if (result == 1 || result == 2)
    {
        // Returning to the system menu and restarting both end this program.
        sbExitRequested = true;
    }
}

void Game::PreRender()
{
    if (spGameMode)
        spGameMode->PreRender();
}

void Game::PerCameraPreRender(int viewContextId, Qorv::Camera* camera)
{
    if (spGameMode)
        spGameMode->PerCameraPreRender(viewContextId, camera);
}

void Game::Render()
{
    if (spGameMode)
        spGameMode->Render();
}

void Game::EndRender()
{
    if (RenderSys::IsStandardRenderingEnabled())
    {
        CHudManager::Instance().Render(CHudManager::kLayer0);
        Qorv::ScreenManager::Instance().Render();
        if (!sbReadyForRender)
            RenderSys::FillScreen(Qorv::Color(0, 0, 0, 255));
        Qorv::Shell::Manager::Render();
        Qorv::Shell::Manager::Clear();
        ViewFadeManager::Render();
        CHudManager::Instance().Render(CHudManager::kLayer1);
        PointerManager::Render();
    }
    HomeMenu::RenderIconIfDisplayed();
    GameSpecific::PostRender();
}
