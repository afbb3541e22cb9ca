#pragma once
// The application: start-up in a fixed order, one frame per Run, level-change
// requests, and the three ways of stopping the simulation (the player's pause,
// the simulation pause with its request count, and the pause while another
// thread holds the render context). Everything runs on the main thread.
// The state that the rest of the framework reads lives in GameState.
#include "framework/hooks/SInitializationParameters.h"

#include <cstdint>

namespace Qorv {
class Camera;
class SystemTime;
class TimeSync;
namespace Memory {
class Token;
}
} // namespace Qorv

extern Qorv::SystemTime guLastSystemTime; // platform time of the previous frame

class Game
{
public:
    using InitializationParameters = SInitializationParameters;

    enum ELevelChangeRequest : int
    {
        kLevelChangeNone = 0,
        kLevelChangeFull = 2,
        kLevelChangeInstances = 4
    };

    // Start-up (once each, in this order)
    static bool InitSysCore(bool discMode);
    static bool Init();                 // false only when a start-up allocation failed
    static void InitAssetHandlers();    // the asset manager and every asset type's handler (part of Init)
    static void _platformPreShutdown(); // before the program ends; may run on another thread

    // Frame
    static void Run();
    static void SetTimeScale(float scale);          // also sets the physics poll granularity
    static void SetTimeSync(Qorv::TimeSync* clock); // paused or resumed to match the pause flags

    // Pausing
    static void SetPause(bool pause);
    static void TogglePause();
    static void SetSimPause(bool pause);
    static void PushSimPauseRequest();
    static void PopSimPauseRequest();
    static bool IsPausedDueToError();
    static void ClearErrorPause(); // forgets an error pause without resuming anything (tests)
    static void SysUtilsActivationChange(bool active);
    static bool IsWideScreen();
    // Whether a player may be at the host's devices: a window that takes its
    // input from them, not a headless run or one played from an input file.
    // The program sets it before the first level; false until then.
    static void SetAttended(bool attended);
    static bool IsAttended();

    // Render hooks, called by the render system
    static void PreRender();
    static void PerCameraPreRender(int viewContextId, Qorv::Camera* camera);
    static void Render();
    static void EndRender();
    static void _checkSystemButtons() {}
    static void DisplayPerfInfo() {}

    // Levels
    // Carried out at the start of the next frame; a later request replaces an earlier one.
    // A request posted while a level is flushed or loaded is dropped (and logged), and
    // so is one for a stream that failed to load in this run and whose file has not
    // changed since (logged once).
    static void RequestLoadLevel(const char* streamName, const char* loadingScreen, bool multiplayer);
    static void RequestReloadInstances(bool multiplayer);
    // Flushes the level as an instance reload does, at once and with nothing
    // loaded after: the placed objects, the game mode and the scripts go, the
    // assets stay for the next instance reload (the level fuzz harness).
    static void FlushInstances();
    // Flushes the whole level at once, as a level change does before it loads
    // the next: its assets (collision materials and meshes, textures, scripts)
    // go too. What a program that played a level calls before it loads a
    // stream of its own by hand (the benchmarks).
    static void FlushLevel();
    // Loads the language overlay of the stream (when the disc has one), then the stream.
    // False when either failed.
    static bool LoadStreamAndLocalizedStream(const char* streamName, bool storeInstances, bool progress);
    static bool IsLevelQueuedForLoad();
    static ELevelChangeRequest GetLevelChangeRequest();
    static bool IsLevelChangeMultiplayer(); // the pending or last request was for a network game
    static void CancelLevelChangeRequest(); // drops a pending request (tests standing in for the load)
    static void ClearFallbackLevel();       // a failed load then falls back to no level
    // A load failed and left no level and nothing to fall back to: the game
    // has nothing to run. Cleared by the next accepted request.
    static bool IsWithoutLevel();
    // Forgets which streams failed to load, so that they may be requested
    // again, and clears IsWithoutLevel (tests).
    static void ForgetFailedLevels();
    static void _doLevelChange();

    // The level-stream reader; tests replace it to load levels without a disc.
    struct SStreamLoader
    {
        bool (*mpLoadStream)(const char* path, bool storeInstances, bool progress);
        bool (*mpReloadInstances)();
        void (*mpClearStoredInstances)();
    };
    static const SStreamLoader kDefaultStreamLoader;
    static void SetStreamLoader(const SStreamLoader& loader);
    // The level script library's start-up, run right after each level's Lua
    // state is made (the "game" table registers itself here); null: none.
    using ScriptLibraryInit = int (*)();
    static void SetLevelScriptLibrary(ScriptLibraryInit init);

    static Qorv::Memory::Token GameTempToken; // the id registries' memory while a level loads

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
