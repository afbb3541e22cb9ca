// The game's ini reader: section "QEX" from a file on the disc.
#include "framework/hooks/ReadIniFile.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/GameMain.h"
#include "framework/main/IniParamsPlatform.h"
#include "framework/main/IniParser.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/sound/SoundManager.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/text/IniWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ReadIniFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSavedIni = g_IniData;
        std::memcpy(mSavedLast, g_szLastParsedIniFile, sizeof mSavedLast);
        mSavedVideoMode = g_iVideoMode;
        g_szLastParsedIniFile[0] = '\0';
    }
    void TearDown() override
    {
        g_IniData = mSavedIni;
        std::memcpy(g_szLastParsedIniFile, mSavedLast, sizeof mSavedLast);
        g_iVideoMode = mSavedVideoMode;
        g_b2Player = false;
        g_bForcedQuiet = false;
        for (int i = 1; i < 6; ++i)
            DebugMenu_SetIniFile(i, "");
    }
    void Write(const std::string& name, const std::string& text)
    {
        mDisc.Write(name, text);
        mDisc.Mount();
    }

    DiscScratch mDisc;
    SIniData mSavedIni{};
    char mSavedLast[256] = {};
    int mSavedVideoMode = 0;
};

TEST_F(ReadIniFileTest, ASettingsFileFillsTheSystemDataInAnyLetterCase)
{
    Qorv::Tools::IniWriter ini;
    ini.Section("qex")
        .Value("StreamFile", std::string("Level1.stream"))
        .Value("SRAND", false)
        .Value("srandnum", 1234u)
        .Value("2Player", true)
        .Value("inifile3", std::string("other.ini"))
        .Value("videomode", std::string("32_8888"))
        .Value("allowoneplayerMP", true)
        .Value("disablesound", true)
        .Value("cheatstealth", true); // a key this reader does not know is skipped
    Write("settings.ini", ini.Text());
    ASSERT_TRUE(ReadIniFile("Settings.ini", false));
    EXPECT_STREQ("Level1.stream", g_IniData.mszStreamFile);
    EXPECT_FALSE(g_IniData.mbSrand);
    EXPECT_EQ(1234u, g_IniData.muSrandNum);
    EXPECT_TRUE(g_b2Player);
    EXPECT_TRUE(g_IniData.mbAllowOnePlayerMP);
    EXPECT_TRUE(g_bForcedQuiet); // the sound manager starts quiet
    EXPECT_STREQ("other.ini", DebugMenu_GetIniFile(2));
    EXPECT_STREQ("qex_settings.ini", DebugMenu_GetIniFile(0));
    EXPECT_STREQ("", DebugMenu_GetIniFile(6));
    EXPECT_EQ(3, g_iVideoMode);
    EXPECT_STREQ("Settings.ini", g_szLastParsedIniFile);
}

TEST_F(ReadIniFileTest, ASecondReadKeepsWhatTheFirstLeftExceptTheSystemKeys)
{
    Write("first.ini", "[QEX]\nstreamfile = A.stream\nsrandnum = 9\nallowoneplayerMP = true\n");
    Write("second.ini", "[QEX]\ncreate = true\n");
    ASSERT_TRUE(ReadIniFile("first.ini", false));
    ASSERT_TRUE(ReadIniFile("second.ini", false));
    EXPECT_STREQ("A.stream", g_IniData.mszStreamFile); // an empty stream name leaves the last one
    EXPECT_EQ(0u, g_IniData.muSrandNum);               // system keys start from their fixed defaults
    EXPECT_TRUE(g_IniData.mbAllowOnePlayerMP);         // game keys start from their current values
    EXPECT_TRUE(g_IniData.mbCreate);
    EXPECT_STREQ("second.ini", g_szLastParsedIniFile);
}

TEST_F(ReadIniFileTest, AFailedParseAppliesNothingUnlessForced)
{
    Write("good.ini", "[QEX]\nstreamfile = Good.stream\nsrand = false\nsrandnum = 5\n");
    Write("empty.ini", "");
    ASSERT_TRUE(ReadIniFile("good.ini", false));
    EXPECT_FALSE(ReadIniFile("empty.ini", false));
    EXPECT_TRUE(g_IniData.mbSrand); // back at the defaults the keys were registered with
    EXPECT_EQ(0u, g_IniData.muSrandNum);
    EXPECT_STREQ("Good.stream", g_IniData.mszStreamFile);
    EXPECT_STREQ("good.ini", g_szLastParsedIniFile);
    Write("broken.ini", "[QEX]\nstreamfile = Forced.stream\nsrandnum = many\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadIniFile("broken.ini", false));
    EXPECT_STREQ("Good.stream", g_IniData.mszStreamFile);
    EXPECT_TRUE(ReadIniFile("broken.ini", true));
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ("Forced.stream", g_IniData.mszStreamFile);
    EXPECT_STREQ("broken.ini", g_szLastParsedIniFile);
}

TEST_F(ReadIniFileTest, AFileOffTheDiscChangesNothing)
{
    Write("good.ini", "[QEX]\nsrandnum = 5\n");
    g_IniData.muSrandNum = 77;
    for (const char* name : {"missing.ini", "../good.ini", "/good.ini", static_cast<const char*>(nullptr)})
    {
        EXPECT_FALSE(ReadIniFile(name, true)) << (name ? name : "null");
        EXPECT_EQ(77u, g_IniData.muSrandNum);
        EXPECT_STREQ("", g_szLastParsedIniFile);
    }
}

TEST_F(ReadIniFileTest, LongStreamNamesAreCutToTheirFields)
{
    const std::string longName(100, 's');
    Write("long.ini", "[QEX]\nwideshellstreamfile = " + longName + "\ninifile1 = " + longName + "\n");
    ASSERT_TRUE(ReadIniFile("long.ini", false));
    EXPECT_EQ(longName.substr(0, 63), g_IniData.mszWideShellStreamFile);
    EXPECT_EQ(longName.substr(0, 63), DebugMenu_GetIniFile(0));
    DebugMenu_SetIniFile(0, "qex_settings.ini");
}

// A script's read goes through the game's reader: a path off the disc is refused
// and the last file read stays the one reported.
TEST_F(ReadIniFileTest, AScriptsReadFillsTheSystemData)
{
    Write("level.ini", "[QEX]\nsrandnum = 42\n");
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    ASSERT_EQ(0, LuaLibGame::Init());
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
    const Case cases[] = {{"2", true, 2}, {"1", true, 1}, {"0", false, 1}, {"3", false, 1}, {"4294967295", false, 1}};
    for (const Case& c : cases)
    {
        g_IniData.muNumLocalPlayers = 1;
        Write("players.ini", std::string("[QEX]\nnumlocalplayers = ") + c.value + "\n");
        EXPECT_EQ(c.parses, ReadIniFile("players.ini", false)) << c.value;
        EXPECT_EQ(c.players, g_IniData.muNumLocalPlayers) << c.value;
    }
}

} // namespace
