// Game::Run: one frame of the program, and the hooks the render system calls.
#include "framework/main/Game.h"

#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/io/Streaming.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/system/Kernel.h"
#include "engine/core/system/SystemTime.h"
#include "engine/core/system/TimeSync.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gui/ScreenManager.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/input/VibrationDevice.h"
#include "engine/shell/Manager.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/control/PointerManager.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/CSaveData.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/VideoManager.h"
#include "framework/net/NetGame.h"
#include "framework/object/CGameObject.h"
#include "framework/render/RenderSys.h"
#include "framework/screen/HomeMenu.h"
#include "framework/shell/CShellObject.h"
#include "framework/shell/ShellControls.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/ViewFadeManager.h"

namespace {

constexpr int kDriveReady = 0;

constexpr unsigned int kRemoteCount = 4;

// The pause while another thread holds the render context.
struct SErrorPause
{
    bool mbActive = false;
    bool mbPausedBefore = false; // the player had paused before it began
};
SErrorPause sErrorPause;

// Menus hold still while the error screen is up.
[[maybe_unused]] const bool sbShellErrorPause = (CShellObject::SetErrorPauseQuery(&Game::IsPausedDueToError), true);

// With no status source set the drive counts as ready, so an error pause then ends as soon as the
// render context can be taken again.
int driveStatus()
{
    const GameState::DriveStatusSource source = GameState::GetDriveStatusSource();
    return source ? source() : kDriveReady;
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
    // Of the three cases only one keeps the menu shut: a video that may be skipped now passes, one
    // that may not be skipped later either passes too, and "not yet, but later" is refused.
    if (VideoManager::IsPlaying() && !VideoManager::IsInterruptible(false) && VideoManager::IsInterruptible(true))
        return false;
    return !Qorv::Kernel::IsNANDSystemMemoryCorrupt();
}

} // namespace

// One frame. While the HOME menu is open the rest is left out, so no level change, tick or normal
// drawing happens behind it.
void Game::Run()
{
    _updateHomeMenu();
    if (HomeMenu::m_bActive)
        return;
    Qorv::Kernel::Update();
    Qorv::Memory::Update();
    Qorv::FileIO::AsynchLoader::Update();
    // Comes before the update, so no tick runs while a level is being flushed or loaded.
    _doLevelChange();
    NetGame::Update(GameState::GetLastRunTime()); // the previous frame's run time
    _update();
    _renderStep();
    // Must follow the render step, which has dropped its enable/disable lock by now; _runTick
    // keeps the same order of unlocking first and maintaining after.
    CGameObject::MaintainDefferedLists();
}

void Game::_update()
{
    // Goes first because it sets both times used below: the screens get the scaled run time, the
    // videos the platform time.
    _levelRunningUpdate();
    Qorv::ScreenManager::Instance().Update(GameState::GetLastRunTime());
    CHudManager::Instance().Update();
    VideoManager::Update(GameState::GetElapsedFrameTime());
    CSaveData::Update();
    Qorv::Streaming::Pump();
}

// Measures the frame, reads the input and turns the clock's pending ticks into calls of _runTick.
// While the game is stopped no tick runs, but the controls, the mode's system tick, the sound, the
// fades and the conversations are still updated.
void Game::_levelRunningUpdate()
{
    Qorv::SystemTime now, elapsed;
    Qorv::SystemTime::GetSystemTime(now);
    Qorv::SystemTime::Subtract(elapsed, now, guLastSystemTime);
    GameState::SetElapsedFrameTime(elapsed.GetSeconds());
    guLastSystemTime = now;

    Qorv::Controls::Update();
    if (Qorv::Controls::Controller* pad = GameState::GetSystemPad())
        pad->Update();

    Qorv::TimeSync& clock = *GameState::GetTimeSync();
    clock._updateTimer();
    // The ticks are taken over once. Unless the clock is told to keep them they are zeroed, or the
    // next frame would run them again.
    unsigned int ticks = clock.muPendingTicks;
    if (!clock.mbKeepPendingTicks)
        clock.muPendingTicks = 0;
    // With a tick length of 0.02 and a time scale of 0.5, dt is 0.01, and three ticks make a last
    // frame time of 0.03. That time is set before the cap below, so it also counts ticks the cap
    // drops.
    const float dt = GameState::GetTimeScale() * clock.mfTickLength;
    GameState::SetLastFrameTime(static_cast<float>(ticks) * dt);

    // Read once, before the controls and the game mode run: a pause that they set does not change
    // this flag for the current frame.
    const bool stopped = GameState::IsPaused() || GameState::IsSimPaused();
    // This update serves the first tick and _runTick repeats it for each later one, so three ticks
    // get three updates. A stopped game has no ticks but still needs its controls, for instance to
    // end the pause.
    if (stopped || ticks > 0)
    {
        Qorv::CallTrace::Record("GameSpecific::ControlsUpdate");
        GameSpecific::ControlsUpdate();
    }
    if (CGameMode* mode = GameState::GetGameMode())
        mode->SystemTickUpdate();

    // The run time follows the same lead rule as the simulation; the time scale
    // enters through dt and once more here.
    const uint32_t runTicks =
        Qorv::TimeSync::TakeTicks(clock.mfRunAccumulator, clock.mfTickLength, clock.muLeadAllowance);
    // With a tick length of 0.02, a scale of 0.5 and two run ticks, dt is 0.01 and the run time is
    // 0.5 * (2 * 0.01) = 0.01.
    const float runTime = GameState::GetTimeScale() * (static_cast<float>(runTicks) * dt);
    GameState::SetLastRunTime(runTime);

    // Outside network games a slow frame does not catch up fully: with a cap of 3, five ticks
    // become three. A single tick is left alone whatever the cap.
    if (!NetGame::InMultiplayerGame() && ticks > 1 && ticks > GameSpecific::GetSimTickCap())
        ticks = GameSpecific::GetSimTickCap();

    // A stopped game updates the sound here because the other update, at the end of _runTick, is
    // not reached.
    if (stopped)
        SoundManager::Update(runTime);
    else
    {
        for (unsigned int i = 0; i < ticks; ++i)
        {
            NetGame::PerTickUpdate();
            // Asked anew before each tick. A refusal ends the loop, and the ticks left over are
            // not run in this frame.
            if (!NetGame::CanAdvance())
                break;
            _runTick(i, dt);
        }
        // Set even when no tick was due. Until then EndRender covers the picture with black;
        // _flushLevel clears the flag again.
        GameState::SetReadyForRender(true);
    }
    ViewFadeManager::Update(runTime);
    ConversationManager::Update(runTime);
    if (CGameMode* mode = GameState::GetGameMode())
        mode->GameRunUpdate(runTime);
}

// One simulation step of length dt. Physics runs between the mode's two collide calls, and cameras
// and views come after them, so they work from this tick's results.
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
    // Decided once so that the two collide calls come as a pair. The mode is not tested again
    // before the second, so nothing in between may remove it.
    const bool modeRuns = GameState::GetGameMode() && SoundManager::IsInitialized();
    if (modeRuns)
        GameState::GetGameMode()->PreCollideUpdate(dt);
    CDynamicShadow::PrePhysicsUpdate(dt);
    PhysicsManager::Poll(dt);
    TriggerPhantomShape::ProcessDeferredLeaves();
    if (modeRuns)
        GameState::GetGameMode()->PostCollideUpdate(dt);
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
    // Does not wait for the context. Once it is taken, every path has to reach the release at the
    // end, so do not return early below.
    if (!context->_tryAcquire())
    {
        _enterErrorPause();
        return;
    }
    // Having the context back is not enough: while the drive is not ready the pause stays, though
    // the steps below still run.
    if (sErrorPause.mbActive && driveStatus() == kDriveReady)
    {
        sErrorPause.mbActive = false;
        VideoManager::Resume();
        // Only a pause made by _enterErrorPause is lifted; one the player had made before stays.
        if (!sErrorPause.mbPausedBefore)
            SetPause(false);
        sErrorPause.mbPausedBefore = false;
    }
    RenderSys::WallClockUpdate(GameState::GetElapsedFrameTime());
    const float runTime = GameState::GetLastRunTime();
    // Without run time nothing is drawn. A queued full load also stops the drawing of the old
    // level, while a queued instance reload does not.
    if (runTime != 0.0f && !IsLevelQueuedForLoad())
    {
        CGameObject::LockEnableDisable(true);
        ShellControls::PreRenderUpdate(runTime);
        RenderSys::PreRenderUpdate(runTime);
        if (CUpdateManager* updates = GameState::GetUpdateManager())
            updates->PerFrameUpdate(runTime);
        RenderSys::Render();
        Qorv::SaveDataManager::Update(runTime);
        CGameObject::LockEnableDisable(false);
    }
    context->_release();
}

// Another thread (the error or loading screen) is drawing: hold the game until
// this thread gets the picture back and the disc is readable.
void Game::_enterErrorPause()
{
    // This is called on each frame that fails to get the context. A second pass would find the
    // game paused by the first, record that as the player's pause, and the game would not resume.
    if (sErrorPause.mbActive)
        return;
    VideoManager::Pause();
    Qorv::Controls::vibration_clear();
    sErrorPause.mbPausedBefore = GameState::IsPaused();
    SetPause(true);
    sErrorPause.mbActive = true;
}

bool Game::IsPausedDueToError()
{
    return sErrorPause.mbActive;
}

void Game::ClearErrorPause()
{
    sErrorPause = SErrorPause();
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
            // Sound, videos and the simulation pause request are undone in _serveHomeMenu when the
            // menu closes; keep the two places matched, or the request count stays raised.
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
    // Run returns before _renderStep while the menu is open, so the menu brackets its own frame.
    // Without a context it is still updated, only not shown.
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    if (context)
        context->BeginFrame();
    const int result = HomeMenu::Update();
    if (context)
    {
        context->EndFrame();
        context->SwapBuffers();
    }
    // A result of 0 closes the menu, 1 and 2 end the program with the menu's pauses left in place,
    // and other values keep it open.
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
        GameState::SetExitRequested(true);
    }
}

void Game::PreRender()
{
    if (CGameMode* mode = GameState::GetGameMode())
        mode->PreRender();
}

void Game::PerCameraPreRender(int viewContextId, Qorv::Camera* camera)
{
    if (CGameMode* mode = GameState::GetGameMode())
        mode->PerCameraPreRender(viewContextId, camera);
}

void Game::Render()
{
    if (CGameMode* mode = GameState::GetGameMode())
        mode->Render();
}

void Game::EndRender()
{
    if (RenderSys::IsStandardRenderingEnabled())
    {
        CHudManager::Instance().Render(CHudManager::kLayer0);
        Qorv::ScreenManager::Instance().Render();
        // Hides what was drawn so far, including the first HUD layer and the screens. The shell,
        // the fades, the second HUD layer and the pointers come later and stay visible.
        if (!GameState::IsReadyForRender())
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
