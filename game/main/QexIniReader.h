#pragma once
// The game's ini reader (main/ReadIniFile.cpp): what the start-up, the tests
// and the fuzz harness call beyond the values every room reads (state/QexIni.h).
#include "framework/hooks/SIniData.h"
#include "game/state/QexIni.h"

// The "upgrade_" key names in key order (kUpgradeCount of them).
const char* const* QexIniUpgradeKeys();

// Reads ini text held in memory as ReadIniFile reads a file; name stands in
// for the file name afterwards. False when nothing was applied.
bool ReadIniText(const char* name, const char* text, unsigned int length, bool force);

// Once at start-up: each cheat that is on unlocks and selects its unlockable
// in the inventory (stealth 0, PK pick-up-all 2, unlimited fuel 4 then 5,
// invulnerable 3, unlimited gun energy 6), then the popup hints are switched
// off or on by "disablepopuphints".
void IniFilePostInit();

// Everything a read can change, taken and put back as a whole (tests and the
// fuzz harness try files and restore the game's state afterwards).
struct SQexIniState
{
    static SQexIniState Capture();
    void Restore() const;

    SIniData mIni;
    SQexIniData mQex;
    char maszIniFiles[6][64];
    char mszCameraParams[32];
    char mszStartMission[64];
    char mszLastParsed[256];
    char mszLanguage[4];
    int miVideoMode;
    int miDitherMode;
    int miTextScale;
    bool mb2Player;
    bool mbForcedQuiet;
    bool mbReallyStartAfterMission;
    bool mbPauseOnDisconnect;
    bool mbDitherDebug;
    bool mbDebugControlsEnabled;
};
