#pragma once
// The state of the running game that the rest of the framework reads: pausing,
// the game clock and the last frame's times, the current level's stream, the
// game mode and the other per-run services. Game (the orchestrator) writes it as
// it starts up, runs frames and changes levels; the setters here store values as
// they are; the simulation pause and the clock switch are GameClock's, the
// player's pause and the time scale Game's. Main thread only.
#include <cstdint>

class CGameMode;
class CUpdateManager;
namespace Qorv {
class TimeSync;
namespace Controls {
class Controller;
}
} // namespace Qorv

class GameState
{
public:
    enum : uint32_t
    {
        kPauseFlagPaused = 0x1,
        kPauseFlagSimPaused = 0x2
    };
    using DriveStatusSource = int (*)(); // 0 when the disc can be read

    // Pausing: the player's pause and the simulation pause (see Game::SetPause,
    // GameClock::PushSimPauseRequest).
    static bool IsPaused() { return (suPauseFlags & kPauseFlagPaused) != 0; }
    static bool IsSimPaused() { return (suPauseFlags & kPauseFlagSimPaused) != 0; }
    static uint32_t GetPauseFlags() { return suPauseFlags; }
    static void SetPauseFlags(uint32_t flags) { suPauseFlags = flags; }
    static uint32_t GetSimPauseRequestCount() { return suSimPauseRequestCount; }
    static void SetSimPauseRequestCount(uint32_t count) { suSimPauseRequestCount = count; }

    // Clock
    static Qorv::TimeSync& GetGameClock(); // the game's own clock; a network game runs on the session's
    static Qorv::TimeSync* GetTimeSync() { return spTimeSync; }            // the clock the simulation runs on
    static void SetTimeSync(Qorv::TimeSync* clock) { spTimeSync = clock; } // its pause state is the caller's
    static float GetTimeScale() { return sfTimeScale; }
    static void SetTimeScale(float scale) { sfTimeScale = scale; }
    static float GetLastFrameTime() { return sfLastSimTime; } // simulated seconds of the last frame
    static void SetLastFrameTime(float seconds) { sfLastSimTime = seconds; }
    static float GetLastRunTime() { return sfLastRunTime; } // seconds the last frame ran, paused or not
    static void SetLastRunTime(float seconds) { sfLastRunTime = seconds; }
    static float GetElapsedFrameTime() { return sfElapsedFrameTime; } // platform seconds between frames
    static void SetElapsedFrameTime(float seconds) { sfElapsedFrameTime = seconds; }

    // Level
    static const char* GetCurrentStreamFilename() { return sszStreamFile; } // the loaded or requested level
    static void SetCurrentStreamFilename(const char* name);                 // null: none; longer names are cut
    static bool IsLevelPresent() { return sbLevelPresent; }
    static void SetLevelPresent(bool present) { sbLevelPresent = present; }

    // Services of the run; the game mode belongs to the level and is deleted with it.
    static CGameMode* GetGameMode() { return spGameMode; }
    static void SetGameMode(CGameMode* mode) { spGameMode = mode; }
    static CUpdateManager* GetUpdateManager() { return spUpdateManager; }
    static void SetUpdateManager(CUpdateManager* manager) { spUpdateManager = manager; }
    static Qorv::Controls::Controller* GetSystemPad() { return spPad; }
    static void SetSystemPad(Qorv::Controls::Controller* pad) { spPad = pad; }

    // Screen and system
    static bool IsReadyForRender() { return sbReadyForRender; } // false: the frame is blanked
    static void SetReadyForRender(bool ready) { sbReadyForRender = ready; }
    static bool SysUtilsActive() { return sbSysUtilsActive; } // a system overlay has the screen
    static void SetSysUtilsActive(bool active) { sbSysUtilsActive = active; }
    static bool IsDiscMode() { return sbDiscMode; }
    static void SetDiscMode(bool discMode) { sbDiscMode = discMode; }
    static DriveStatusSource GetDriveStatusSource() { return spDriveStatusSource; } // null: always ready
    static void SetDriveStatusSource(DriveStatusSource source) { spDriveStatusSource = source; }
    static bool IsExitRequested() { return sbExitRequested; } // the program should end
    static void SetExitRequested(bool requested) { sbExitRequested = requested; }

private:
    static Qorv::TimeSync* spTimeSync;
    static float sfTimeScale;
    static float sfLastSimTime;
    static float sfLastRunTime;
    static float sfElapsedFrameTime;
    static uint32_t suPauseFlags;
    static uint32_t suSimPauseRequestCount;
    static char sszStreamFile[64];
    static bool sbLevelPresent;
    static CGameMode* spGameMode;
    static CUpdateManager* spUpdateManager;
    static Qorv::Controls::Controller* spPad;
    static bool sbReadyForRender;
    static bool sbSysUtilsActive;
    static bool sbDiscMode;
    static DriveStatusSource spDriveStatusSource;
    static bool sbExitRequested;
};
