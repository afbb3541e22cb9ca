// The game's ini reader: section "QEX" from a file on the disc, with every
// key of the game, the failure rule and the steps after a read.
#include "framework/hooks/ReadIniFile.h"

#include "engine/core/system/CallTrace.h"
#include "engine/core/text/ErrorFrameText.h"
#include "engine/core/text/Language.h"
#include "engine/input/DebugControls.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/GameMain.h"
#include "framework/main/IniParamsPlatform.h"
#include "framework/main/IniParser.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/sound/SoundManager.h"
#include "game/main/QexIniReader.h"
#include "game/hud/PopupHintSystem.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/state/ProtoControls.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/RecordingVibrationDevice.h"
#include "tools/lib/text/IniWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Goes through unsigned char because std::toupper is undefined for negative values, which a plain
// char can hold. Digits and underscores pass through unchanged, so "upgrade_overrideupgrades"
// becomes "UPGRADE_OVERRIDEUPGRADES".
std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The game's boolean keys with their variables and defaults.
struct SBoolKey
{
    // Spelled in the table's own mix of cases. everyGameKeyFlipped writes it in capitals, so a row
    // also shows that the reader ignores letter case in key names.
    const char* mpKey;
    // Exactly one of the two member pointers is set in each row, since the game data holds some
    // switches as 32-bit words and others as bool. valueOf tests this one first and falls back to
    // mpByte, so a row with neither would dereference a null member pointer.
    uint32_t SQexIniData::*mpWord; // null for a byte
    bool SQexIniData::*mpByte;
    // Must match what a fresh SQexIniData holds. The flipped file writes the opposite value, so
    // with a wrong default here the file would only repeat what is already in memory, and a key
    // the reader skipped would go unnoticed.
    bool mbDefault;
};

// A new boolean key needs just a row here: the flipped file and the checks after each read both
// walk this table. Two rows have effects beyond their variable, which the tests check separately:
// otherenabledebugcontrols switches DebugControls, and startAfterMission sets
// g_bReallyStartAfterMission.
const SBoolKey kBoolKeys[] = {
    {"cameraleftrightreversed", &SQexIniData::muCameraLeftRightReversed, nullptr, false},
    {"cameraautoturn", &SQexIniData::muCameraAutoTurn, nullptr, true},
    {"otheroverlaysenabled", &SQexIniData::muOtherOverlaysEnabled, nullptr, false},
    {"otherenabledebugcontrols", &SQexIniData::muOtherEnableDebugControls, nullptr, false},
    {"otherenableUFO", &SQexIniData::muOtherEnableUFO, nullptr, true},
    {"cheatunlimitedfuel", &SQexIniData::muCheatUnlimitedFuel, nullptr, false},
    {"cheatinvulnerable", &SQexIniData::muCheatInvulnerable, nullptr, false},
    {"cheatstealth", &SQexIniData::muCheatStealth, nullptr, false},
    {"cheatunlimitedgunenergy", &SQexIniData::muCheatUnlimitedGunEnergy, nullptr, false},
    {"cheatdontdropwhenhit", &SQexIniData::muCheatDontDropWhenHit, nullptr, true},
    {"cheatpkpickupall", &SQexIniData::muCheatPKPickupAll, nullptr, false},
    {"cheatdontdieinwater", &SQexIniData::muCheatDontDieInWater, nullptr, false},
    {"cheatunlockall", &SQexIniData::muCheatUnlockAll, nullptr, false},
    {"cheatupgradeall", &SQexIniData::muCheatUpgradeAll, nullptr, false},
    {"cheatalwaysallowufo", &SQexIniData::muCheatAlwaysAllowUFO, nullptr, false},
    {"cheatalwaysallowgorbo", &SQexIniData::muCheatAlwaysAllowGorbo, nullptr, false},
    {"tutorialmode", &SQexIniData::muTutorialMode, nullptr, false},
    {"cameracollision", &SQexIniData::muCameraCollision, nullptr, true},
    {"otherenablezapper", &SQexIniData::muOtherEnableZapper, nullptr, true},
    {"otherenablechainlightning", &SQexIniData::muOtherEnableChainLightning, nullptr, true},
    {"otherenabledisintegrator", &SQexIniData::muOtherEnableDisintegrator, nullptr, true},
    {"otherenablepkslam", &SQexIniData::muOtherEnablePKSlam, nullptr, true},
    {"otherenablepktoss", &SQexIniData::muOtherEnablePKToss, nullptr, true},
    {"otherenablepkpickup", &SQexIniData::muOtherEnablePKPickup, nullptr, true},
    {"debugdrawcollisioninfo", &SQexIniData::muDebugDrawCollisionInfo, nullptr, false},
    {"debugdrawtriggerzones", &SQexIniData::muDebugDrawTriggerZones, nullptr, false},
    {"debugdrawraycasts", &SQexIniData::muDebugDrawRaycasts, nullptr, false},
    {"debugdrawnavmeshes", &SQexIniData::muDebugDrawNavMeshes, nullptr, false},
    {"debugdrawplayerpos", &SQexIniData::muDebugDrawPlayerPos, nullptr, false},
    {"debugdrawplayerposinpause", nullptr, &SQexIniData::mbDebugDrawPlayerPosInPause, false},
    {"debugdrawragdoll", nullptr, &SQexIniData::mbDebugDrawRagdoll, false},
    {"debugdrawspawners", &SQexIniData::muDebugDrawSpawners, nullptr, false},
    {"drawperfinfo", &SQexIniData::muDrawPerfInfo, nullptr, false},
    {"serialgpu", &SQexIniData::muSerialGPU, nullptr, false},
    {"lock30", &SQexIniData::muLock30, nullptr, false},
    {"startAfterMission", nullptr, &SQexIniData::mbStartAfterMission, false},
    {"turnOffMissionTriggers", nullptr, &SQexIniData::mbTurnOffMissionTriggers, false},
    {"disableStarmap", nullptr, &SQexIniData::mbDisableStarmap, false},
    {"unlockAllLandingZones", nullptr, &SQexIniData::mbUnlockAllLandingZones, false},
    {"luaScriptDebug", nullptr, &SQexIniData::mbLuaScriptDebug, false},
    {"debugEngineSoundOverlay", &SQexIniData::muDebugEngineSoundOverlay, nullptr, false},
    {"upgrade_overrideupgrades", nullptr, &SQexIniData::mbUpgradeOverrideUpgrades, false},
    {"vibrationenabled", nullptr, &SQexIniData::mbVibrationEnabled, true},
    {"asserttoomanylocprops", nullptr, &SQexIniData::mbAssertTooManyLocProps, false},
    {"showsafearea", nullptr, &SQexIniData::mbShowSafeArea, false},
    {"disablepopuphints", &SQexIniData::muDisablePopupHints, nullptr, false},
    {"shellallowdebug", nullptr, &SQexIniData::mbShellAllowDebug, false},
};

// Brings both storage forms down to one bool. A word counts as on for anything but 0, so the
// comparison doesn't depend on the exact number the reader stores for true.
bool valueOf(const SBoolKey& key)
{
    return key.mpWord ? g_QexIniData.*key.mpWord != 0 : g_QexIniData.*key.mpByte;
}

// Every game key written in capitals with a value other than its default.
std::string everyGameKeyFlipped()
{
    // The keys that aren't plain switches are written by hand, with values that differ from what
    // SetUp leaves: two players against 1, no pause on disconnect against true. 4294967295 is the
    // largest unsigned 32-bit value and has to be accepted; one more is among the bad files
    // further down.
    Qorv::Tools::IniWriter ini;
    ini.Section("QEX")
        .Value("CAMERAPARAM", "FarCamera")
        .Value("LANGUAGE", "GER")
        .Value("STARTMISSIONNAME", "Mission7")
        .Value("DISABLESOUND", true)
        .Value("ALLOWONEPLAYERMP", true)
        .Value("PAUSEONDISCONNECT", false)
        .Value("NUMLOCALPLAYERS", 2u)
        .Value("DEBUGREPORTMESHTHRESHOLD", 11u)
        .Value("DEBUGREPORTVERTTHRESHOLD", 4294967295u)
        .Value("WIIDEBUGTEXTSCALEFACTOR", 3u);
    for (const SBoolKey& key : kBoolKeys)
        ini.Value(upper(key.mpKey), !key.mbDefault);
    const char* const* upgrades = QexIniUpgradeKeys();
    // Upgrade i gets the value i + 1, so the first key gets 1 and the second 2. As the values all
    // differ and none is 0, two keys bound to each other's slots would show up in the checks.
    for (int i = 0; i < SQexIniData::kUpgradeCount; ++i)
        ini.Value(upper(upgrades[i]), static_cast<unsigned int>(i + 1));
    return ini.Text();
}

// The reader works on globals, so each test runs between a capture and a restore of that state.
// Tests put their files on a scratch disc through Write and then call ReadIniFile by name.
class ReadIniFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the assignments below, or TearDown would put back the test's starting
        // values instead of those found.
        mSaved = SQexIniState::Capture();
        g_QexIniData = SQexIniData();
        // Empty names let a test tell "not written by this read" from "written", as the bad-file
        // cases do.
        g_szLastParsedIniFile[0] = '\0';
        g_szCameraParamsName[0] = '\0';
        g_szStartMissionName[0] = '\0';
        // Cleared here because a read can only set it: a file with startAfterMission = false
        // leaves it as it was.
        g_bReallyStartAfterMission = false;
        g_IniData.muNumLocalPlayers = 1;
        gbPauseOnDisconnect = true;
        DebugControls::Enable(false);
    }
    void TearDown() override { mSaved.Restore(); }
    void Write(const std::string& name, const std::string& text)
    {
        mDisc.Write(name, text);
        // Mounted again after each file, so a test can write several files before reading or
        // replace one between two reads, as the loops over bad.ini and players.ini do.
        mDisc.Mount();
    }

    DiscScratch mDisc;
    SQexIniState mSaved{};
};

TEST_F(ReadIniFileTest, ASettingsFileFillsTheSystemDataInAnyLetterCase)
{
    Qorv::Tools::IniWriter ini;
    // The section name is in small letters here and in capitals in the other tests; both must be
    // found. The file name is treated alike: written as settings.ini, opened as Settings.ini.
    ini.Section("qex")
        .Value("StreamFile", "Level1.stream")
        .Value("SRAND", false)
        .Value("srandnum", 1234u)
        .Value("2Player", true)
        .Value("inifile3", "other.ini")
        .Value("inifile7", "skipped.ini") // not a key: skipped with its value
        .Value("videomode", "32_8888");
    Write("settings.ini", ini.Text());
    ASSERT_TRUE(ReadIniFile("Settings.ini", false));
    EXPECT_STREQ("Level1.stream", g_IniData.mszStreamFile);
    EXPECT_FALSE(g_IniData.mbSrand); // main then seeds both generators with -1
    EXPECT_EQ(1234u, g_IniData.muSrandNum);
    EXPECT_TRUE(g_b2Player);
    // The key's number counts from 1 and the menu's slot from 0, so inifile3 lands in slot 2. Slot
    // 0 shows its default because the file has no inifile1, and slot 6, where inifile7 would have
    // gone, stays empty.
    EXPECT_STREQ("other.ini", DebugMenu_GetIniFile(2));
    EXPECT_STREQ("qex_settings.ini", DebugMenu_GetIniFile(0));
    EXPECT_STREQ("", DebugMenu_GetIniFile(6));
    EXPECT_EQ(3, g_iVideoMode);
    // Holds the name as the caller passed it, not as the file is spelled on the disc.
    EXPECT_STREQ("Settings.ini", g_szLastParsedIniFile);
}

TEST_F(ReadIniFileTest, EveryGameKeyIsReadInCapitalsAndASecondReadStartsFromIt)
{
    Write("all.ini", everyGameKeyFlipped());
    // Gives none of the values checked below. Whatever still holds after it was carried over from
    // all.ini, which shows that a read doesn't put absent game keys back to their built-in
    // defaults.
    Write("second.ini", "[QEX]\ncreate = true\n");
    for (const char* file : {"all.ini", "second.ini"})
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(ReadIniFile(file, false));
        for (const SBoolKey& key : kBoolKeys)
            EXPECT_EQ(!key.mbDefault, valueOf(key)) << key.mpKey;
        for (int i = 0; i < SQexIniData::kUpgradeCount; ++i)
            EXPECT_EQ(static_cast<uint32_t>(i + 1), g_QexIniData.mauUpgrades[i]) << QexIniUpgradeKeys()[i];
        EXPECT_EQ(11u, g_QexIniData.muDebugReportMeshThreshold);
        EXPECT_EQ(4294967295u, g_QexIniData.muDebugReportVertThreshold);
        EXPECT_EQ(3u, g_QexIniData.muWiiDebugTextScaleFactor);
        // The scale is checked in two places: the game data keeps the number, and the error text
        // must have been given it by a step after the read.
        EXPECT_EQ(3, Qorv::ErrorFrameText::GetTextScaleFactor());
        EXPECT_EQ(2u, g_IniData.muNumLocalPlayers);
        EXPECT_TRUE(g_bForcedQuiet);
        EXPECT_TRUE(g_IniData.mbAllowOnePlayerMP);
        EXPECT_FALSE(gbPauseOnDisconnect);
        // Both follow from the flipped table: the two keys are off by default, so all.ini turns
        // them on. The second read keeps them on because it starts from the stored values.
        EXPECT_TRUE(DebugControls::IsEnabled());
        EXPECT_TRUE(g_bReallyStartAfterMission);
        // Texts given once stay where the read copied them.
        EXPECT_STREQ("FarCamera", g_szCameraParamsName);
        EXPECT_STREQ("Mission7", g_szStartMissionName);
        EXPECT_STREQ("GER", Qorv::GetCurrentLanguage());
    }
}

TEST_F(ReadIniFileTest, PostReadStepsFollowTheirKeys)
{
    Write("on.ini", "[QEX]\nstartAfterMission = true\notherenabledebugcontrols = true\n");
    // Both texts are longer than their fields, yet the read succeeds: 100 characters are cut to 63
    // and 40 to 31. Only a token beyond the parser's own limit makes a read fail.
    Write("off.ini", "[QEX]\nstartAfterMission = false\notherenabledebugcontrols = false\n"
                     "startMissionName = " +
                         std::string(100, 'm') + "\ncameraparam = " + std::string(40, 'c') + "\n");
    ASSERT_TRUE(ReadIniFile("on.ini", false));
    EXPECT_TRUE(g_bReallyStartAfterMission);
    EXPECT_TRUE(DebugControls::IsEnabled());
    ASSERT_TRUE(ReadIniFile("off.ini", false));
    EXPECT_TRUE(g_bReallyStartAfterMission); // never cleared by a read
    // Unlike the mission flag, the debug controls follow their key in both directions, so a later
    // file can switch them off again.
    EXPECT_FALSE(DebugControls::IsEnabled());
    EXPECT_EQ(std::string(63, 'm'), g_szStartMissionName);
    EXPECT_EQ(std::string(31, 'c'), g_szCameraParamsName);
}

// The saucer and mech switches are the keys' own variables, and the remotes
// follow the rumble key after a read; a read that leaves a key out keeps what
// the player's option made of it.
TEST_F(ReadIniFileTest, TheSaucerMechAndRumbleKeysReachWhatTheySwitch)
{
    QorvTest::RecordingVibrationDevice remote{0};
    CInventoryManager::Instance()->Reset(); // neither the saucer nor the mech unlocked
    CSharedAvatarManager* avatars = CSharedAvatarManager::Instance();
    // The starting state has to be the opposite of what the file asks for, or the checks after the
    // read would prove nothing.
    ASSERT_TRUE(CSharedAvatarManager::IsUfoEnabled());
    ASSERT_FALSE(avatars->IsSwitchToUfoAllowed());
    ASSERT_FALSE(avatars->IsSwitchToGorboAllowed());
    Write("switches.ini", "[QEX]\notherenableUFO = false\ncheatalwaysallowufo = true\ncheatalwaysallowgorbo = true\n"
                          "vibrationenabled = false\n");
    Write("other.ini", "[QEX]\ncheatstealth = true\n");
    ASSERT_TRUE(ReadIniFile("switches.ini", false));
    EXPECT_FALSE(CSharedAvatarManager::IsUfoEnabled()) << "the next Init makes no saucer";
    EXPECT_TRUE(avatars->IsSwitchToUfoAllowed());
    EXPECT_TRUE(avatars->IsSwitchToGorboAllowed());
    EXPECT_FALSE(ProtoControls::VibrationIsEnabled());
    // Asserted rather than expected, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(remote.mCalls.empty());
    EXPECT_EQ("Enable", remote.mCalls.back().mKind);
    EXPECT_FALSE(remote.mCalls.back().mbOn);

    ProtoControls::EnableVibration(true); // the player's option
    // The file has no vibrationenabled key. The remote must stay on as the player chose, not fall
    // back to the false of the earlier file, so the read starts from the current flag.
    ASSERT_TRUE(ReadIniFile("other.ini", false));
    EXPECT_TRUE(ProtoControls::VibrationIsEnabled());
    EXPECT_TRUE(remote.mCalls.back().mbOn);
    EXPECT_FALSE(CSharedAvatarManager::IsUfoEnabled());
    EXPECT_TRUE(avatars->IsSwitchToGorboAllowed());
    // Restored here, ahead of TearDown, so that the next line can pass the original flag through
    // EnableVibration while the recording remote still exists. TearDown then restores the same
    // snapshot again, which changes nothing.
    mSaved.Restore();
    ProtoControls::EnableVibration(ProtoControls::VibrationIsEnabled());
    CInventoryManager::Instance()->Reset();
}

TEST_F(ReadIniFileTest, AFailedParseAppliesNothingUnlessForced)
{
    Write("good.ini", "[QEX]\nstreamfile = Good.stream\nsrand = false\nsrandnum = 5\ncheatstealth = true\n");
    Write("empty.ini", "");
    ASSERT_TRUE(ReadIniFile("good.ini", false));
    // An empty file is a failed parse, yet it has an effect: the system numbers and switches
    // return to their registered defaults, so srandnum goes from 5 to 0. Texts are copied only
    // after a read that is accepted, so the stream name stays.
    EXPECT_FALSE(ReadIniFile("empty.ini", false));
    EXPECT_TRUE(g_IniData.mbSrand); // back at the defaults the keys were registered with
    EXPECT_EQ(0u, g_IniData.muSrandNum);
    EXPECT_EQ(1u, g_QexIniData.muCheatStealth); // game keys keep theirs
    EXPECT_STREQ("Good.stream", g_IniData.mszStreamFile);
    EXPECT_STREQ("good.ini", g_szLastParsedIniFile);

    // Keys before the failure keep their values; the rest of the system keys
    // are back at their defaults; no step after the read runs.
    Write("broken.ini", "[QEX]\nstreamfile = Forced.stream\n2Player = true\notherenabledebugcontrols = true\n"
                        "srandnum = many\nsrand = false\ncheatstealth = false\n");
    // Keeps what the failing reads write to stderr out of the test output. Googletest allows one
    // stderr capture at a time, so it must be ended by GetCapturedStderr, whose text isn't needed
    // here.
    testing::internal::CaptureStderr();
    // The parse stops at "srandnum = many". 2Player and otherenabledebugcontrols stand before it
    // and are stored; srand and cheatstealth stand after it and are never reached. The stream name
    // was parsed but not copied, and the debug controls key is stored without being acted on.
    EXPECT_FALSE(ReadIniFile("broken.ini", false));
    EXPECT_TRUE(g_b2Player);
    EXPECT_EQ(1u, g_QexIniData.muOtherEnableDebugControls);
    EXPECT_FALSE(DebugControls::IsEnabled());
    EXPECT_TRUE(g_IniData.mbSrand);
    EXPECT_EQ(1u, g_QexIniData.muCheatStealth);
    EXPECT_STREQ("Good.stream", g_IniData.mszStreamFile);
    EXPECT_STREQ("good.ini", g_szLastParsedIniFile);
    // Forcing doesn't get the parser past the bad line. It makes the read count as done, so the
    // texts parsed so far are copied, the steps after the read run and the file name is recorded.
    EXPECT_TRUE(ReadIniFile("broken.ini", true));
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ("Forced.stream", g_IniData.mszStreamFile);
    EXPECT_TRUE(DebugControls::IsEnabled());
    EXPECT_STREQ("broken.ini", g_szLastParsedIniFile);
}

TEST_F(ReadIniFileTest, BadFilesTakeTheFailurePath)
{
    // Each file is wrong in one way, and several sit right at a limit: 4294967296 is one more than
    // an unsigned 32-bit value can hold, 255 characters one more than a quoted token may have, and
    // 0 and 3 lie on either side of the allowed player counts.
    const struct
    {
        const char* mpName;
        std::string mText;
    } cases[] = {
        {"empty", ""},
        {"text before the header", "cheatstealth = true\n[QEX]\n"},
        {"another section", "[OTHER]\ncheatstealth = true\n"},
        {"a bad bool", "[QEX]\ncheatstealth = yes\n"},
        {"an unsigned out of range", "[QEX]\nsrandnum = 4294967296\n"},
        {"an unsigned that is not a number", "[QEX]\nupgrade_pkcarry = 3x\n"},
        {"a negative unsigned", "[QEX]\ndebugreportmeshthreshold = -1\n"},
        {"no local players", "[QEX]\nnumlocalplayers = 0\n"},
        {"three local players", "[QEX]\nnumlocalplayers = 3\n"},
        {"a key without '='", "[QEX]\ncheatstealth true\n"},
        {"a quoted token over 254 characters", "[QEX]\ncameraparam = \"" + std::string(255, 'c') + "\"\n"},
    };
    testing::internal::CaptureStderr();
    // SetUp doesn't run between cases, so a value that leaks from one bad file stays and fails the
    // later cases too. The first case named in the output is the one to look at.
    for (const auto& c : cases)
    {
        Write("bad.ini", c.mText);
        g_szLastParsedIniFile[0] = '\0';
        EXPECT_FALSE(ReadIniFile("bad.ini", false)) << c.mpName;
        EXPECT_STREQ("", g_szLastParsedIniFile) << c.mpName;
        EXPECT_STREQ("", g_szCameraParamsName) << c.mpName;
        EXPECT_EQ(1u, g_IniData.muNumLocalPlayers) << c.mpName;
        EXPECT_EQ(0u, g_QexIniData.muCheatStealth) << c.mpName;
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(ReadIniFileTest, AFileOffTheDiscChangesNothing)
{
    Write("good.ini", "[QEX]\nsrandnum = 5\n");
    // Neither the default 0 nor the file's 5, so both a reset to defaults and a real read would be
    // noticed.
    g_IniData.muSrandNum = 77;
    // The cast is needed to compile: a braced list must deduce one element type, and a bare
    // nullptr has its own. good.ini does exist, so "../good.ini" and "/good.ini" are turned down
    // for their path, not for a missing file.
    for (const char* name : {"missing.ini", "../good.ini", "/good.ini", static_cast<const char*>(nullptr)})
    {
        // Passes true for force, which rescues a failed parse but not a file that can't be opened.
        // The 77 also survives, whereas a failed parse would have reset it, so the refusal comes
        // before any key is touched.
        EXPECT_FALSE(ReadIniFile(name, true)) << (name ? name : "null");
        EXPECT_EQ(77u, g_IniData.muSrandNum);
        EXPECT_STREQ("", g_szLastParsedIniFile);
    }
}

TEST_F(ReadIniFileTest, LongStreamNamesAreCutToTheirFields)
{
    // 100 characters is over the 63 that the fields keep but under the 254 a token may have, so
    // the name is cut and the read still succeeds.
    const std::string longName(100, 's');
    Write("long.ini", "[QEX]\nwideshellstreamfile = " + longName + "\ninifile1 = " + longName + "\n");
    ASSERT_TRUE(ReadIniFile("long.ini", false));
    EXPECT_EQ(longName.substr(0, 63), g_IniData.mszWideShellStreamFile);
    EXPECT_EQ(longName.substr(0, 63), DebugMenu_GetIniFile(0));
}

TEST_F(ReadIniFileTest, PostInitUnlocksTheCheatsInOrderThenSetsTheHints)
{
    // The flags are set directly, without a file, because IniFilePostInit works from the stored
    // game data. It is a separate step that the caller runs after reading.
    g_QexIniData.muCheatInvulnerable = 1;
    g_QexIniData.muCheatUnlimitedFuel = 1;
    g_QexIniData.muCheatStealth = 1;
    g_QexIniData.muCheatUnlimitedGunEnergy = 1;
    g_QexIniData.muCheatPKPickupAll = 1;
    g_QexIniData.muDisablePopupHints = 1;
    Qorv::CallTrace::Enable(true);
    IniFilePostInit();
    std::vector<std::string> expected = {"IniFilePostInit"};
    // Five cheats give six unlockables, so the two don't pair up one to one. The order is part of
    // the check, as the whole trace is compared: 3 comes after 5, and each unlock is followed at
    // once by its selection.
    for (int unlockable : {0, 2, 4, 5, 3, 6})
    {
        expected.push_back("CInventoryManager::SetUnlockState(" + std::to_string(unlockable) + ",1)");
        expected.push_back("CInventoryManager::SetUnlockSelection(" + std::to_string(unlockable) + ",1)");
    }
    expected.push_back("PopupHintSystem::DisableHintSystem(1)");
    EXPECT_EQ(expected, QorvTest::TraceSteps());
    EXPECT_FALSE(PopupHintSystem::IsEnabled());
    for (unsigned int unlockable : {0u, 2u, 3u, 4u, 5u, 6u})
    {
        const auto which = static_cast<CInventoryManager::EUnlockable>(unlockable);
        EXPECT_TRUE(CInventoryManager::Instance()->IsUnlockableUnlocked(which)) << unlockable;
        EXPECT_TRUE(CInventoryManager::Instance()->IsUnlockableSelected(which)) << unlockable;
    }
    // Number 1 is the gap in the list above: no cheat set here may unlock it.
    EXPECT_FALSE(CInventoryManager::Instance()->IsUnlockableUnlocked(static_cast<CInventoryManager::EUnlockable>(1)));

    // No cheats: nothing unlocked, and the hints come back on.
    Qorv::CallTrace::Enable(true);
    g_QexIniData = SQexIniData();
    IniFilePostInit();
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments. The hint call is made even when its key is off, with 0, which is
    // what turns the hints back on.
    EXPECT_EQ((std::vector<std::string>{"IniFilePostInit", "PopupHintSystem::DisableHintSystem(0)"}),
              QorvTest::TraceSteps());
    EXPECT_TRUE(PopupHintSystem::IsEnabled());
    // The trace switch and the inventory are put back by hand, so later tests don't start with
    // tracing on or with these unlocks.
    Qorv::CallTrace::Enable(false);
    CInventoryManager::Instance()->Reset();
}

// A script's read goes through the game's reader: a path off the disc is refused
// and the last file read stays the one reported.
TEST_F(ReadIniFileTest, AScriptsReadFillsTheSystemData)
{
    Write("level.ini", "[QEX]\nsrandnum = 42\n");
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    // The game library is registered in the state that Lua::Init creates, so the order is fixed.
    // It reports success as 0, as the script run does.
    ASSERT_EQ(0, LuaLibGame::Init());
    // The second load must fail quietly: the script carries on to the next statement and still
    // returns 0. Had the refused path been recorded, name would hold "../level.ini".
    EXPECT_EQ(0, QorvTest::RunScript("game.load_ini_file('level.ini'); game.load_ini_file('../level.ini'); "
                                     "name = game.get_last_parsed_ini_file()"));
    EXPECT_EQ("level.ini", QorvTest::GlobalText("name"));
    EXPECT_EQ(42u, g_IniData.muSrandNum);
    Lua::Shutdown();
}

// Two local players at most: other counts fail the read and leave the count.
TEST_F(ReadIniFileTest, TheLocalPlayerCountIsOneOrTwo)
{
    struct Case
    {
        const char* value;
        bool parses;
        unsigned int players;
    };
    // 4294967295 fits an unsigned 32-bit value, so it is a valid number and is refused only for
    // the count it gives. In the failing rows, players is the 1 set before the read.
    const Case cases[] = {{"2", true, 2}, {"1", true, 1}, {"0", false, 1}, {"3", false, 1}, {"4294967295", false, 1}};
    for (const Case& c : cases)
    {
        // Set back for each case, or the 2 from the first row would still be there when the
        // refused counts expect 1.
        g_IniData.muNumLocalPlayers = 1;
        Write("players.ini", std::string("[QEX]\nnumlocalplayers = ") + c.value + "\n");
        EXPECT_EQ(c.parses, ReadIniFile("players.ini", false)) << c.value;
        EXPECT_EQ(c.players, g_IniData.muNumLocalPlayers) << c.value;
    }
}

} // namespace
