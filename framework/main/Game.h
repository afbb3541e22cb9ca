#pragma once
// The application: start-up in a fixed order, one frame per Run, level-change
// requests, and the three ways of stopping the simulation (the player's pause,
// the simulation pause with its request count, and the pause while another
// thread holds the render context). Everything runs on the main thread.
#include <cstdint>

class CGameMode;
class CUpdateManager;
namespace Qorv {
class Camera;
class SystemTime;
class TimeSync;
namespace Memory {
class Token;
}
namespace Controls {
class Controller;
}
} // namespace Qorv

extern Qorv::SystemTime guLastSystemTime; // platform time of the previous frame

class Game {
public:
    struct InitializationParameters {
        InitializationParameters();
        int miConsoleController;            // physical controller of the system pad
        uint32_t muControllerConfiguration; // control configuration of the system pad
        int miVideoSkipButton;              // -1: any button skips a video
        int miHomeMenuFallbackLanguage;
        bool mbHomeMenuOpaque;
        bool mbHomeMenuSaving;
    };

    enum : uint32_t { kPauseFlagPaused = 0x1, kPauseFlagSimPaused = 0x2 };
    enum ELevelChangeRequest : int { kLevelChangeNone = 0, kLevelChangeFull = 2, kLevelChangeInstances = 4 };

    // Start-up (once each, in this order)
    static bool InitSysCore(bool discMode);
    static bool Init(); // false only when a start-up allocation failed
    static void InitAssetHandlers(); // the asset manager and every asset type's handler (part of Init)
    static bool IsDiscMode() { return sbDiscMode; }
    static void _platformPreShutdown(); // before the program ends; may run on another thread

    // Frame
    static void Run();
    static float GetLastFrameTime() { return sfLastSimTime; }
    static float GetLastRunTime() { return sfLastRunTime; }
    static float GetElapsedFrameTime() { return sfElapsedFrameTime; }
    static void SetTimeScale(float scale);
    static float GetTimeScale() { return sfTimeScale; }
    static void SetTimeSync(Qorv::TimeSync* clock);
    static Qorv::TimeSync* GetTimeSync() { return spGameSimTimeSync; }
    static bool IsExitRequested() { return sbExitRequested; }

    // Pausing
    static void SetPause(bool pause);
    static void TogglePause();
    static bool IsPaused() { return (suPauseFlags & kPauseFlagPaused) != 0; }
    static bool IsSimPaused() { return (suPauseFlags & kPauseFlagSimPaused) != 0; }
    static void SetSimPause(bool pause);
    static void PushSimPauseRequest();
    static void PopSimPauseRequest();
    static bool IsPausedDueToError() { return sbPausedDueToError; }
    static void SetReadyForRender(bool ready) { sbReadyForRender = ready; }
    static void SysUtilsActivationChange(bool active);
    static bool SysUtilsActive() { return sbSysUtilsActive; }
    static bool IsWideScreen();

    // Render hooks, called by the render system
    static void PreRender();
    static void PerCameraPreRender(int viewContextId, Qorv::Camera* camera);
    static void Render();
    static void EndRender();
    static void _checkSystemButtons() {}
    static void DisplayPerfInfo() {}

    // Levels
    // Carried out at the start of the next frame; a later request replaces an earlier one.
    // A request posted while a level is flushed or loaded is dropped (and logged).
    static void RequestLoadLevel(const char* streamName, const char* loadingScreen, bool multiplayer);
    static void RequestReloadInstances(bool multiplayer);
    // Loads the language overlay of the stream (when the disc has one), then the stream.
    // False when either failed.
    static bool LoadStreamAndLocalizedStream(const char* streamName, bool storeInstances, bool progress);
    static bool IsLevelQueuedForLoad() { return seLevelChangeRequest == kLevelChangeFull; }
    static bool IsLevelPresent() { return sbLevelPresent; }
    static const char* GetCurrentStreamFilename() { return sszStreamFile; }
    static void _doLevelChange();

    // Accessors
    static CUpdateManager* GetUpdateManager() { return spUpdateManager; }
    static Qorv::Controls::Controller* GetSystemPad() { return spPad; }
    static CGameMode* GetGameMode() { return spGameMode; }
    static void SetGameMode(CGameMode* mode) { spGameMode = mode; }

    // Reports whether the disc can be read (0 ready); null means always ready.
    static int (*spDriveStatusSource)();

    // The level-stream reader; tests replace it to load levels without a disc.
    struct SStreamLoader {
        bool (*mpLoadStream)(const char* path, bool storeInstances, bool progress);
        bool (*mpReloadInstances)();
        void (*mpClearStoredInstances)();
    };
    static SStreamLoader sStreamLoader;
    static const SStreamLoader kDefaultStreamLoader;

    static Qorv::TimeSync sTimeSync;
    static Qorv::TimeSync* spGameSimTimeSync;
    static float sfTimeScale;
    static float sfLastSimTime;
    static float sfLastRunTime;
    static float sfElapsedFrameTime;
    static Qorv::Memory::Token GameTempToken;
    static bool sbDiscMode;
    static CUpdateManager* spUpdateManager;
    static CGameMode* spGameMode;
    static Qorv::Controls::Controller* spPad;
    static uint32_t suPauseFlags;
    static uint32_t suSimPauseRequestCount;
    static bool sbPauseDisabled;
    static bool sbPausedDueToError;
    static bool sbPausedPriorToError;
    static bool sbReadyForRender;
    static bool sbSysUtilsActive;
    static int seLevelChangeRequest;
    static bool sbLevelChangeRequestMultiplayer;
    static bool sbLevelPresent;
    static char sszStreamFile[64];
    static char sszLastGoodStream[64]; // the last level that loaded; the fallback of a failed load
    static bool sbLevelChangeInProgress;
    static bool sbLastLoadFailed;
    static bool sbSkipLoadingScreen;     // the current load found no loading screen
    static bool sbShutdownLoadingScreen; // the loading screen must be destroyed after the load
    static bool sbExitRequested;

private:
    static void _update();
    static void _levelRunningUpdate();
    static void _runTick(unsigned int index, float dt);
    static void _updateHomeMenu();
    static void _serveHomeMenu();
    static void _renderStep();
    static void _enterErrorPause();
    static void _flushLevel(bool full);
    static bool _doLoadLevel(bool full); // false when the level failed to load
    static bool _loadLevelStreams(bool full);
    static void _createPhysicsWorld();
    static void _linkAndInitLevel();
    static void _finishLoad(bool full);
    static void _initLoadingScreen();
    static void _initShell();
    static void _initLevelRegistries();
    static void _shutdownLevelRegistries();
    static void _flushObjects();
    static void _flushAssets();
    static void _flushServices(bool full);
    static void _onLoadFailed(bool full);
};
