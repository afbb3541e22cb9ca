// The game's ini files: one section, "QEX". The system keys fill g_IniData
// (start-up stream, shell streams, seed), the platform keys the video and
// dither modes, "inifile1".."inifile6" the debug menu's list of ini files
// (63 characters each; name 0 is "qex_settings.ini"), and the game keys
// g_QexIniData and the globals beside it. Absolute paths and ".." are refused.
#include "framework/hooks/ReadIniFile.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/system/Status.h"
#include "engine/core/text/ErrorFrameText.h"
#include "engine/core/text/Language.h"
#include "engine/gfx/device/GfxDebug.h"
#include "engine/input/DebugControls.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/GameMain.h"
#include "framework/main/IniParamsPlatform.h"
#include "framework/main/IniParser.h"
#include "framework/main/ParamSection.h"
#include "framework/sound/SoundManager.h"
#include "game/main/QexIniReader.h"
#include "game/hud/PopupHintSystem.h"
#include "game/state/CInventoryManager.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// SQexIniState::maszIniFiles is declared as [6][64], so this and the next value must change
// together with it: Capture and Restore copy the whole list in one block.
constexpr int kIniFiles = 6;
constexpr unsigned int kIniFileNameSize = 64;
constexpr int kReservedKeys = 32;
// The top of the 32-bit range, for number keys that have no limit of their own.
constexpr unsigned int kAnyUnsigned = 0xFFFFFFFFu;

// Only entry 0 starts with a name. Each read that is applied writes all six entries again through
// DebugMenu_SetIniFile.
char gQEXIniFileList[kIniFiles][kIniFileNameSize] = {"qex_settings.ini"};

// Matched to the list by position, so "inifile1" belongs to index 0 and "inifile6" to index 5.
const char* const kIniFileKeys[kIniFiles] = {"inifile1", "inifile2", "inifile3", "inifile4", "inifile5", "inifile6"};

// The position of a name is its index in mauUpgrades, so a name added in the middle shifts the
// meaning of the ones after it. A new upgrade needs its name here in the same place as its value
// there.
const char* const kUpgradeKeys[SQexIniData::kUpgradeCount] = {"upgrade_deepprobe_drainspeed",
                                                              "upgrade_deepprobe_ammo",
                                                              "upgrade_deepprobe_autoreturn",
                                                              "upgrade_balllightning_arcs",
                                                              "upgrade_balllightning_damage",
                                                              "upgrade_disintegrator_ammo",
                                                              "upgrade_disintegrator_damage",
                                                              "upgrade_iondet_ammo",
                                                              "upgrade_iondet_radius",
                                                              "upgrade_zapper_segments",
                                                              "upgrade_zapper_damage",
                                                              "upgrade_zapper_splits",
                                                              "upgrade_zombiegun_infect",
                                                              "upgrade_zombiegun_targets",
                                                              "upgrade_zombiegun_health",
                                                              "upgrade_zethshield",
                                                              "upgrade_pkcarry",
                                                              "upgrade_pkhypno",
                                                              "upgrade_pkbodysnatch",
                                                              "upgrade_pktransmog",
                                                              "upgrade_pkbrainbattle",
                                                              "upgrade_abductray_drain",
                                                              "upgrade_deathray_battery",
                                                              "upgrade_deathray_damage",
                                                              "upgrade_electrocone_interval",
                                                              "upgrade_electrocone_duration",
                                                              "upgrade_electrocone_recharge",
                                                              "upgrade_phasesplit_damage",
                                                              "upgrade_phasesplit_recharge",
                                                              "upgrade_sonicboom_damage",
                                                              "upgrade_sonicboom_recharge",
                                                              "upgrade_ufoshield",
                                                              "upgrade_ufocloak_duration",
                                                              "upgrade_ufocloak_recharge",
                                                              "upgrade_heatbeameyes_damage",
                                                              "upgrade_windbreaker_damage",
                                                              "upgrade_windbreaker_cost",
                                                              "upgrade_gorbobattery"};

// The texts one read fills; the section owns them and frees them with itself.
struct SSysIniData
{
    char* mpszStreamFile = nullptr;
    char* mpszStandardShellStreamFile = nullptr;
    char* mpszWideShellStreamFile = nullptr;
    char* mpszIgnore = nullptr;
    // Entry i takes the text of kIniFileKeys[i] until applyRead copies it into the debug menu's
    // list.
    char* mapszIniFiles[kIniFiles] = {};
};

// Only texts need this holding place, because the game's flags and numbers are registered with
// their globals as direct targets. A text that no file gives stays null, which tells applyRead to
// leave the current setting.
struct SGameIniData
{
    char* mpszCameraParam = nullptr;
    char* mpszStartMissionName = nullptr;
    char* mpszLanguage = nullptr;
};

// The parser sees only the keys that registered; a registration that finds no
// memory leaves its key unknown (and so skipped), which the caller reports.
class CKeys
{
public:
    explicit CKeys(ParamSection& section) : mSection(section) {}
    void Text(const char* key, char** target, const char* defaultValue)
    {
        // The registration stands to the left of && so that it runs even after an earlier one has
        // failed. Written the other way round, one failure would leave out all later keys; as it
        // is, mbOk stays false from the first failure on.
        mbOk = mSection.addStringParam(key, target, defaultValue) && mbOk;
    }
    void Bool(const char* key, bool* target, bool defaultValue)
    {
        mbOk = mSection.addBoolParam(key, target, defaultValue) && mbOk;
    }
    // Game keys: the default is the value the variable holds now.
    void Bool(const char* key, bool* target) { Bool(key, target, *target); }
    // For the flags that are stored as 32-bit words; like the overload above it offers the present
    // value as the default.
    void Bool(const char* key, uint32_t* target) { mbOk = mSection.addBoolParam(key, target, *target) && mbOk; }
    void UInt(const char* key, uint32_t* target, unsigned int defaultValue, unsigned int min, unsigned int max)
    {
        mbOk = mSection.addUIntParam(key, target, defaultValue, min, max) && mbOk;
    }
    // Keeps the present value as the default and sets no limit of its own. Keys with a real range,
    // such as "numlocalplayers", call the longer form.
    void UInt(const char* key, uint32_t* target) { UInt(key, target, *target, 0, kAnyUnsigned); }
    bool Ok() const { return mbOk; }

private:
    ParamSection& mSection;
    bool mbOk = true;
};

// The flags and the seed have fixed defaults here, so what an earlier file set is not the default
// for the next one. The list of ini files is the exception: each name defaults to the entry held
// now.
void registerSystemKeys(CKeys& keys, SSysIniData& sys)
{
    keys.Text("streamfile", &sys.mpszStreamFile, "");
    keys.Text("standardshellstreamfile", &sys.mpszStandardShellStreamFile, "");
    keys.Text("wideshellstreamfile", &sys.mpszWideShellStreamFile, "");
    keys.Text("ignore", &sys.mpszIgnore, "Ignored");
    keys.Bool("2Player", &g_b2Player, false);
    keys.Bool("create", &g_IniData.mbCreate, false);
    keys.Bool("srand", &g_IniData.mbSrand, true);
    keys.UInt("srandnum", &g_IniData.muSrandNum, 0, 0, kAnyUnsigned);
    for (int i = 0; i < kIniFiles; ++i)
        keys.Text(kIniFileKeys[i], &sys.mapszIniFiles[i], gQEXIniFileList[i]);
}

// The defaults are the values held now, so several files can be read one after another, each
// changing just the keys it names. A key given a fixed default here would be reset by files that
// do not mention it.
void registerGameKeys(CKeys& keys, SGameIniData& game)
{
    SQexIniData& q = g_QexIniData;
    keys.Text("cameraparam", &game.mpszCameraParam, nullptr);
    keys.Text("language", &game.mpszLanguage, nullptr);
    keys.Bool("cameraleftrightreversed", &q.muCameraLeftRightReversed);
    keys.Bool("cameraautoturn", &q.muCameraAutoTurn);
    keys.Bool("otheroverlaysenabled", &q.muOtherOverlaysEnabled);
    keys.Bool("otherenabledebugcontrols", &q.muOtherEnableDebugControls);
    keys.Bool("otherenableUFO", &q.muOtherEnableUFO);
    keys.Bool("cheatunlimitedfuel", &q.muCheatUnlimitedFuel);
    keys.Bool("cheatinvulnerable", &q.muCheatInvulnerable);
    keys.Bool("cheatstealth", &q.muCheatStealth);
    keys.Bool("cheatunlimitedgunenergy", &q.muCheatUnlimitedGunEnergy);
    keys.Bool("cheatdontdropwhenhit", &q.muCheatDontDropWhenHit);
    keys.Bool("cheatpkpickupall", &q.muCheatPKPickupAll);
    keys.Bool("cheatdontdieinwater", &q.muCheatDontDieInWater);
    keys.Bool("cheatunlockall", &q.muCheatUnlockAll);
    keys.Bool("cheatupgradeall", &q.muCheatUpgradeAll);
    keys.Bool("cheatalwaysallowufo", &q.muCheatAlwaysAllowUFO);
    keys.Bool("cheatalwaysallowgorbo", &q.muCheatAlwaysAllowGorbo);
    keys.Bool("tutorialmode", &q.muTutorialMode);
    keys.Bool("cameracollision", &q.muCameraCollision);
    keys.Bool("otherenablezapper", &q.muOtherEnableZapper);
    keys.Bool("otherenablechainlightning", &q.muOtherEnableChainLightning);
    keys.Bool("otherenabledisintegrator", &q.muOtherEnableDisintegrator);
    keys.Bool("otherenablepkslam", &q.muOtherEnablePKSlam);
    keys.Bool("otherenablepktoss", &q.muOtherEnablePKToss);
    keys.Bool("otherenablepkpickup", &q.muOtherEnablePKPickup);
    keys.Bool("debugdrawcollisioninfo", &q.muDebugDrawCollisionInfo);
    keys.Bool("debugdrawtriggerzones", &q.muDebugDrawTriggerZones);
    keys.Bool("debugdrawraycasts", &q.muDebugDrawRaycasts);
    keys.Bool("debugdrawnavmeshes", &q.muDebugDrawNavMeshes);
    keys.Bool("debugdrawplayerpos", &q.muDebugDrawPlayerPos);
    keys.Bool("debugdrawplayerposinpause", &q.mbDebugDrawPlayerPosInPause);
    keys.Bool("debugdrawragdoll", &q.mbDebugDrawRagdoll);
    keys.Bool("debugdrawspawners", &q.muDebugDrawSpawners);
    keys.Bool("drawperfinfo", &q.muDrawPerfInfo);
    keys.Bool("serialgpu", &q.muSerialGPU);
    keys.Bool("lock30", &q.muLock30);
    keys.Bool("disablesound", &g_bForcedQuiet);
    keys.Text("startMissionName", &game.mpszStartMissionName, nullptr);
    keys.Bool("startAfterMission", &q.mbStartAfterMission);
    keys.Bool("turnOffMissionTriggers", &q.mbTurnOffMissionTriggers);
    keys.Bool("disableStarmap", &q.mbDisableStarmap);
    keys.Bool("unlockAllLandingZones", &q.mbUnlockAllLandingZones);
    keys.Bool("allowoneplayerMP", &g_IniData.mbAllowOnePlayerMP);
    // Two local players at most: the player lists and views have two slots.
    keys.UInt("numlocalplayers", &g_IniData.muNumLocalPlayers, g_IniData.muNumLocalPlayers, 1, 2);
    keys.Bool("luaScriptDebug", &q.mbLuaScriptDebug);
    keys.Bool("debugEngineSoundOverlay", &q.muDebugEngineSoundOverlay);
    keys.UInt("debugreportmeshthreshold", &q.muDebugReportMeshThreshold);
    keys.UInt("debugreportvertthreshold", &q.muDebugReportVertThreshold);
    keys.Bool("upgrade_overrideupgrades", &q.mbUpgradeOverrideUpgrades);
    for (int i = 0; i < SQexIniData::kUpgradeCount; ++i)
        keys.UInt(kUpgradeKeys[i], &q.mauUpgrades[i]);
    keys.UInt("wiidebugtextscalefactor", &q.muWiiDebugTextScaleFactor);
    keys.Bool("vibrationenabled", &q.mbVibrationEnabled);
    keys.Bool("pauseondisconnect", &gbPauseOnDisconnect);
    keys.Bool("asserttoomanylocprops", &q.mbAssertTooManyLocProps);
    keys.Bool("showsafearea", &q.mbShowSafeArea);
    keys.Bool("disablepopuphints", &q.muDisablePopupHints);
    keys.Bool("shellallowdebug", &q.mbShellAllowDebug);
}

// Cuts to the field; an empty or missing text leaves the field.
template <unsigned int N>
void copyGiven(char (&field)[N], const char* text)
{
    // N is taken from the field itself, so this accepts real arrays and not pointers. A field of
    // 64 bytes keeps at most 63 characters and is terminated in any case.
    if (text && text[0])
        std::snprintf(field, N, "%s", text);
}

// Must run while the section is alive, since sys and game point at texts the section owns;
// readSection calls it before its locals go out of scope. It moves the texts to their globals and
// passes the settings on to the modules that use them.
void applyRead(const char* fileName, const SSysIniData& sys, const SGameIniData& game, SPlatformInitData& platform)
{
    // Once set, the flag survives later files that say otherwise: a first file with
    // "startAfterMission" on and a second with it off still leave it true.
    // GameSpecific::ReturnToShell is what puts the saved value back.
    g_bReallyStartAfterMission = g_bReallyStartAfterMission || g_QexIniData.mbStartAfterMission;
    std::snprintf(g_szLastParsedIniFile, sizeof g_szLastParsedIniFile, "%s", fileName);
    copyGiven(g_szCameraParamsName, game.mpszCameraParam);
    copyGiven(g_szStartMissionName, game.mpszStartMissionName);
    if (game.mpszLanguage && game.mpszLanguage[0])
        Qorv::SetCurrentLanguage(game.mpszLanguage);
    // Debug controls, rumble and text scale are state of other modules, so storing the key's value
    // is not enough. They are passed on after each read, also when the file did not mention them.
    DebugControls::Enable(g_QexIniData.muOtherEnableDebugControls != 0);
    // The remotes follow the rumble setting the read leaves.
    ProtoControls::EnableVibration(g_QexIniData.mbVibrationEnabled);
    const uint32_t scale = g_QexIniData.muWiiDebugTextScaleFactor;
    // The key is unsigned and the setter takes an int: 3000000000 is held at 2147483647 instead of
    // turning negative in the cast.
    Qorv::GfxDebug::WiiSetTextScaleFactor(scale > INT_MAX ? INT_MAX : static_cast<int>(scale));
    copyGiven(g_IniData.mszStreamFile, sys.mpszStreamFile);
    copyGiven(g_IniData.mszStandardShellStreamFile, sys.mpszStandardShellStreamFile);
    copyGiven(g_IniData.mszWideShellStreamFile, sys.mpszWideShellStreamFile);
    // This does not go through copyGiven, so an empty name in a file clears its entry. A key that
    // is left out brings back the name it was registered with, which is the present one.
    for (int i = 0; i < kIniFiles; ++i)
        DebugMenu_SetIniFile(i, sys.mapszIniFiles[i]);
    IniParamsPlatform_PostProcess(&platform);
}

// Steps after the file is known to exist: register, parse, apply.
template <class Parse>
bool readSection(const char* name, bool force, Parse parse)
{
    // The section frees the texts it gave the targets below, so it must go
    // first; the parser, which holds the section, before it.
    SSysIniData sys;
    SGameIniData game;
    SPlatformInitData platform;
    ParamSection section(kReservedKeys);
    section.setName("QEX");
    IniParser parser(nullptr);
    CKeys keys(section);
    registerSystemKeys(keys, sys);
    IniParamsPlatform_Initialize(&section, &platform);
    registerGameKeys(keys, game);
    // Tested before parsing, because a key that did not register would be skipped without a word.
    // This failure ends the read even when force is set.
    if (!keys.Ok() || !parser.addSection(&section))
    {
        Qorv::Log::Error("ReadIniFile", "%s: no memory for the keys", name);
        return false;
    }
    if (!parse(parser))
    {
        Qorv::Log::Error("ReadIniFile", "%s did not parse", name);
        // With force, a parse that failed is logged and whatever the targets then hold is applied,
        // and the result is true. Without it the function stops before applyRead, so the start
        // mission, the language and the list of ini files stay as they were.
        if (!force)
            return false;
    }
    applyRead(name, sys, game, platform);
    Qorv::Log::Debug("ReadIniFile", "%s read", name);
    return true;
}

} // namespace

// force covers parse errors only: a null name or a file that does not exist gives false with or
// without it.
bool ReadIniFile(const char* fileName, bool force)
{
    if (!fileName)
        return false;
    Qorv::Status status;
    // Asking first turns a missing file into a warning of its own; otherwise it would show up as a
    // file that did not parse.
    if (!Qorv::FileIO::FileExists(Qorv::FileIO::kDevice0, fileName, false, &status))
    {
        Qorv::Log::Warning("ReadIniFile", "%s is not on the disc", fileName);
        return false;
    }
    return readSection(fileName, force, [fileName](IniParser& parser) { return parser.parse(fileName); });
}

// Goes through the same readSection as ReadIniFile, so keys, defaults and the effect of force are
// identical and only the source of the text differs. The name serves the log and
// g_szLastParsedIniFile; no file of that name has to exist.
bool ReadIniText(const char* name, const char* text, unsigned int length, bool force)
{
    if (!name || !text)
        return false;
    return readSection(name, force, [text, length](IniParser& parser) { return parser.parseText(text, length); });
}

// The array lives as long as the program and has no null entry at its end, so callers must stop at
// SQexIniData::kUpgradeCount.
const char* const* QexIniUpgradeKeys()
{
    return kUpgradeKeys;
}

// Works on the flags as they stand at the call, so a file read later reaches the inventory only if
// this runs again. The inventory instance is used without a test, which is why
// GameSpecific::PostInit calls CInventoryManager::Init earlier.
void IniFilePostInit()
{
    Qorv::CallTrace::Record("IniFilePostInit");
    const SQexIniData& q = g_QexIniData;
    // Unlimited fuel has two rows because it opens two unlockables, 4 and 5. The rows copy the
    // flags, so the loop below needs no case of its own for any cheat.
    const struct
    {
        uint32_t muCheat;
        unsigned int muUnlockable;
    } cheats[] = {{q.muCheatStealth, 0},       {q.muCheatPKPickupAll, 2},  {q.muCheatUnlimitedFuel, 4},
                  {q.muCheatUnlimitedFuel, 5}, {q.muCheatInvulnerable, 3}, {q.muCheatUnlimitedGunEnergy, 6}};
    CInventoryManager* inventory = CInventoryManager::Instance();
    // A cheat that is off is passed over, so nothing that is already unlocked gets locked again
    // here.
    for (const auto& cheat : cheats)
        if (cheat.muCheat)
        {
            inventory->SetUnlockState(cheat.muUnlockable, true);
            inventory->SetUnlockSelection(cheat.muUnlockable, true);
        }
    PopupHintSystem::DisableHintSystem(q.muDisablePopupHints != 0);
}

// The index counts from 0, so "inifile1" is read with 0. Anything outside 0 to 5 gives an empty
// text rather than null, and the caller can use the result without a test.
const char* DebugMenu_GetIniFile(int index)
{
    return index >= 0 && index < kIniFiles ? gQEXIniFileList[index] : "";
}

// An index outside the list is ignored, a null name empties the entry, and a name longer than 63
// characters is cut.
void DebugMenu_SetIniFile(int index, const char* name)
{
    if (index >= 0 && index < kIniFiles)
        std::snprintf(gQEXIniFileList[index], kIniFileNameSize, "%s", name ? name : "");
}

SQexIniState SQexIniState::Capture()
{
    SQexIniState state{};
    // The two structs are taken whole, so a field added to either is covered without a change
    // here. A new global beside them needs its own member and a line in both Capture and Restore.
    state.mIni = g_IniData;
    state.mQex = g_QexIniData;
    std::memcpy(state.maszIniFiles, gQEXIniFileList, sizeof state.maszIniFiles);
    // The sizes come from the snapshot's own arrays, so the globals must be at least as large;
    // when one of them is resized, its member in SQexIniState has to follow.
    std::memcpy(state.mszCameraParams, g_szCameraParamsName, sizeof state.mszCameraParams);
    std::memcpy(state.mszStartMission, g_szStartMissionName, sizeof state.mszStartMission);
    std::memcpy(state.mszLastParsed, g_szLastParsedIniFile, sizeof state.mszLastParsed);
    // Room for three characters and the terminator; a longer language name would be cut, and
    // Restore would then set the cut one.
    std::snprintf(state.mszLanguage, sizeof state.mszLanguage, "%s", Qorv::GetCurrentLanguage());
    state.miVideoMode = g_iVideoMode;
    state.miDitherMode = giDitherMode;
    state.miTextScale = Qorv::ErrorFrameText::GetTextScaleFactor();
    state.mb2Player = g_b2Player;
    state.mbForcedQuiet = g_bForcedQuiet;
    state.mbReallyStartAfterMission = g_bReallyStartAfterMission;
    state.mbPauseOnDisconnect = gbPauseOnDisconnect;
    state.mbDitherDebug = gbDitherDebug;
    state.mbDebugControlsEnabled = DebugControls::IsEnabled();
    return state;
}

// Undoes a read by writing back what Capture took, and may be repeated since it does not change
// the snapshot. Plain globals are assigned directly.
void SQexIniState::Restore() const
{
    g_IniData = mIni;
    g_QexIniData = mQex;
    std::memcpy(gQEXIniFileList, maszIniFiles, sizeof maszIniFiles);
    std::memcpy(g_szCameraParamsName, mszCameraParams, sizeof mszCameraParams);
    std::memcpy(g_szStartMissionName, mszStartMission, sizeof mszStartMission);
    std::memcpy(g_szLastParsedIniFile, mszLastParsed, sizeof mszLastParsed);
    // Language, text scale and debug controls go through their setters, as in applyRead, because
    // that state belongs to other modules.
    Qorv::SetCurrentLanguage(mszLanguage);
    g_iVideoMode = miVideoMode;
    giDitherMode = miDitherMode;
    Qorv::GfxDebug::WiiSetTextScaleFactor(miTextScale);
    g_b2Player = mb2Player;
    g_bForcedQuiet = mbForcedQuiet;
    g_bReallyStartAfterMission = mbReallyStartAfterMission;
    gbPauseOnDisconnect = mbPauseOnDisconnect;
    gbDitherDebug = mbDitherDebug;
    DebugControls::Enable(mbDebugControlsEnabled);
}
