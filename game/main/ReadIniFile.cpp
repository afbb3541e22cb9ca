// The game's ini files: one section, "QEX". The system keys fill g_IniData
// (start-up stream, shell streams, seed), the platform keys the video and
// dither modes, and "inifile1".."inifile6" the debug menu's list of ini files
// (63 characters each; name 0 is "qex_settings.ini"). Absolute paths and ".."
// are refused.
#include "framework/hooks/ReadIniFile.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/system/Status.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/GameMain.h"
#include "framework/main/IniParamsPlatform.h"
#include "framework/main/IniParser.h"
#include "framework/main/ParamSection.h"
#include "framework/sound/SoundManager.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kIniFiles = 6;
constexpr unsigned int kIniFileNameSize = 64;
constexpr int kReservedKeys = 32;

char gQEXIniFileList[kIniFiles][kIniFileNameSize] = {"qex_settings.ini"};

// The texts one read fills; the section owns them and frees them with itself.
struct SSysIniData
{
    char* mpszStreamFile = nullptr;
    char* mpszStandardShellStreamFile = nullptr;
    char* mpszWideShellStreamFile = nullptr;
    char* mpszIgnore = nullptr;
    char* mapszIniFiles[kIniFiles] = {};
};

const char* const kIniFileKeys[kIniFiles] = {"inifile1", "inifile2", "inifile3", "inifile4", "inifile5", "inifile6"};

void registerSystemKeys(ParamSection& section, SSysIniData& sys)
{
    section.addStringParam("streamfile", &sys.mpszStreamFile, "");
    section.addStringParam("standardshellstreamfile", &sys.mpszStandardShellStreamFile, "");
    section.addStringParam("wideshellstreamfile", &sys.mpszWideShellStreamFile, "");
    section.addStringParam("ignore", &sys.mpszIgnore, "Ignored");
    section.addBoolParam("2Player", &g_b2Player, false);
    section.addBoolParam("create", &g_IniData.mbCreate, false);
    section.addBoolParam("srand", &g_IniData.mbSrand, true);
    section.addUIntParam("srandnum", &g_IniData.muSrandNum, 0, 0, 0xFFFFFFFFu);
    for (int i = 0; i < kIniFiles; ++i)
        section.addStringParam(kIniFileKeys[i], &sys.mapszIniFiles[i], gQEXIniFileList[i]);
}

// Each game key defaults to its variable's value now: a second read starts
// from what the first left.
void registerGameKeys(ParamSection& section)
{
    section.addBoolParam("allowoneplayerMP", &g_IniData.mbAllowOnePlayerMP, g_IniData.mbAllowOnePlayerMP);
    section.addBoolParam("disablesound", &g_bForcedQuiet, g_bForcedQuiet);
    // Two local players at most: the player lists and zone managers have two slots.
    section.addUIntParam("numlocalplayers", &g_IniData.muNumLocalPlayers, g_IniData.muNumLocalPlayers, 1, 2);
}

// Cuts to the field; an empty or missing text leaves the field.
void copyStreamName(char (&field)[64], const char* text)
{
    if (text && text[0])
        std::snprintf(field, sizeof field, "%s", text);
}

void applyRead(const char* fileName, const SSysIniData& sys, SPlatformInitData& platform)
{
    std::snprintf(g_szLastParsedIniFile, sizeof g_szLastParsedIniFile, "%s", fileName);
    copyStreamName(g_IniData.mszStreamFile, sys.mpszStreamFile);
    copyStreamName(g_IniData.mszStandardShellStreamFile, sys.mpszStandardShellStreamFile);
    copyStreamName(g_IniData.mszWideShellStreamFile, sys.mpszWideShellStreamFile);
    for (int i = 0; i < kIniFiles; ++i)
        DebugMenu_SetIniFile(i, sys.mapszIniFiles[i]);
    IniParamsPlatform_PostProcess(&platform);
}

} // namespace

bool ReadIniFile(const char* fileName, bool force)
{
    if (!fileName)
        return false;
    Qorv::Status status;
    if (!Qorv::FileIO::FileExists(Qorv::FileIO::kDevice0, fileName, false, &status))
        return false;
    IniParser parser(nullptr);
    ParamSection section(kReservedKeys);
    section.setName("QEX");
    SSysIniData sys;
    SPlatformInitData platform;
    registerSystemKeys(section, sys);
    IniParamsPlatform_Initialize(&section, &platform);
    registerGameKeys(section);
    if (!parser.addSection(&section))
        return false;
    if (!parser.parse(fileName))
    {
        Qorv::Log::Error("ReadIniFile", "%s did not parse", fileName);
        if (!force)
            return false;
    }
    applyRead(fileName, sys, platform);
    return true;
}

const char* DebugMenu_GetIniFile(int index)
{
    return index >= 0 && index < kIniFiles ? gQEXIniFileList[index] : "";
}

void DebugMenu_SetIniFile(int index, const char* name)
{
    if (index >= 0 && index < kIniFiles)
        std::snprintf(gQEXIniFileList[index], kIniFileNameSize, "%s", name ? name : "");
}

// The unlocks and hint switches the ini keys ask for are applied with the
// inventory they change; until then only the start-up order is kept.
void IniFilePostInit()
{
    Qorv::CallTrace::Record("IniFilePostInit");
}
