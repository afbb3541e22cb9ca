// The test game's data hooks: its timer, its ini data and an ini reader that
// reads nothing but names the file it was asked for.
#include "framework/hooks/CGameTimer.h"
#include "framework/hooks/ReadIniFile.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/IniParser.h"

#include <cstdio>

SIniData g_IniData = {};

uint32_t CGameTimer::suGameTimerLowerOrderMilliseconds = 0;

void CGameTimer::Advance(float dt)
{
    if (dt > 0.0f)
        suGameTimerLowerOrderMilliseconds += static_cast<uint32_t>(dt * 1000.0f);
}

void CGameTimer::Reset()
{
    suGameTimerLowerOrderMilliseconds = 0;
}

bool ReadIniFile(const char* fileName, bool)
{
    if (!fileName)
        return false;
    std::snprintf(g_szLastParsedIniFile, sizeof g_szLastParsedIniFile, "%s", fileName);
    return true;
}

const char* DebugMenu_GetIniFile(int)
{
    return "";
}

void DebugMenu_SetIniFile(int, const char*)
{}
