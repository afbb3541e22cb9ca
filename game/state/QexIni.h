#pragma once
// The game's keys of the "QEX" ini section and what one read leaves behind.
// Every game key starts a read from its variable's current value, so a second
// read starts where the first one left off; the system keys (SIniData) start
// from fixed defaults. Booleans kept in an unsigned word hold 0 or 1.
// The globals are defined in state/QexIni.cpp, as every room reads them; the
// reads and the keys in main/ReadIniFile.cpp.
#include "framework/hooks/SIniData.h"

#include <cstdint>

struct SQexIniData
{
    static constexpr int kUpgradeCount = 38;

    uint32_t muCameraLeftRightReversed = 0;
    uint32_t muCameraAutoTurn = 1;
    uint32_t muOtherOverlaysEnabled = 0;
    uint32_t muOtherEnableDebugControls = 0;
    uint32_t muOtherEnableUFO = 1;
    uint32_t muCheatUnlimitedFuel = 0;
    uint32_t muCheatInvulnerable = 0;
    uint32_t muCheatStealth = 0;
    uint32_t muCheatUnlimitedGunEnergy = 0;
    uint32_t muCheatDontDropWhenHit = 1;
    uint32_t muCheatPKPickupAll = 0;
    uint32_t muCheatDontDieInWater = 0;
    uint32_t muCheatUnlockAll = 0;
    uint32_t muCheatUpgradeAll = 0;
    uint32_t muCheatAlwaysAllowUFO = 0;
    uint32_t muCheatAlwaysAllowGorbo = 0;
    uint32_t muTutorialMode = 0;
    uint32_t muDesignHelpText = 1; // no key: scripts switch it
    uint32_t muCameraCollision = 1;
    uint32_t muOtherEnableZapper = 1;
    uint32_t muOtherEnableChainLightning = 1;
    uint32_t muOtherEnableDisintegrator = 1;
    uint32_t muOtherEnablePKSlam = 1;
    uint32_t muOtherEnablePKToss = 1;
    uint32_t muOtherEnablePKPickup = 1;
    uint32_t muDebugDrawCollisionInfo = 0;
    uint32_t muDebugDrawTriggerZones = 0;
    uint32_t muDebugDrawRaycasts = 0;
    uint32_t muDebugDrawNavMeshes = 0;
    uint32_t muDebugDrawPlayerPos = 0;
    bool mbDebugDrawPlayerPosInPause = false;
    bool mbDebugDrawRagdoll = false;
    uint32_t muDebugDrawSpawners = 0;
    uint32_t muDrawPerfInfo = 0;
    uint32_t muSerialGPU = 0;
    uint32_t muLock30 = 0;
    bool mbStartAfterMission = false; // this read's value; g_bReallyStartAfterMission keeps the flag
    bool mbTurnOffMissionTriggers = false;
    bool mbDisableStarmap = false;
    bool mbUnlockAllLandingZones = false;
    bool mbLuaScriptDebug = false;
    uint32_t muDebugEngineSoundOverlay = 0;
    uint32_t muDebugReportMeshThreshold = 0;
    uint32_t muDebugReportVertThreshold = 0;
    bool mbUpgradeOverrideUpgrades = false;
    uint32_t mauUpgrades[kUpgradeCount] = {}; // in key order: "upgrade_deepprobe_drainspeed" first
    uint32_t muWiiDebugTextScaleFactor = 1;
    bool mbVibrationEnabled = true;
    bool mbAssertTooManyLocProps = false;
    bool mbShowSafeArea = false;
    uint32_t muDisablePopupHints = 0;
    bool mbShellAllowDebug = false;
};

extern SQexIniData g_QexIniData;
extern char g_szCameraParamsName[32];   // "cameraparam": the local players' camera parameters
extern char g_szStartMissionName[64];   // "startMissionName", 63 characters
extern bool g_bReallyStartAfterMission; // once set by a read, no later read clears it
extern bool g_bSavedStartAfterMission;  // what the return to the shell puts back into the flag
