// The player's options in their shell variables, the volumes still driving the
// sound categories, and the common scripts a level places.
#include "game/main/CQexGameOptions.h"
#include "game/missions/CQexLuaScriptModule.h"

#include "engine/core/memory/Memory.h"
#include "engine/shell/Variable.h"
#include "engine/sound/Category.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/script/Lua.h"
#include "framework/sound/SoundManager.h"
#include "game/state/QexIni.h"
#include "game/player/CCameraAvatar.h"
#include "game/state/ProtoControls.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

namespace {

using Variable = Qorv::Shell::Variable;

// Starts from -999, which no test here expects, so a variable that the lookup leaves unwritten
// fails the comparison instead of passing as 0.
int value(const char* name)
{
    int v = -999;
    Variable::GetIntegerValue(name, v);
    return v;
}

class QexOptions : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options, the camera mode and the vibration switch are static and outlive a test.
        // Releasing the options first lets each test's Init start from the state set here.
        CQexGameOptions::Release();
        CCameraAvatar::SetCameraControlMode(CCameraAvatar::kCameraControlBasic);
        ProtoControls::EnableVibration(true);
    }
    void TearDown() override
    {
        CQexGameOptions::Release();
        CCameraAvatar::SetCameraControlMode(CCameraAvatar::kCameraControlBasic);
        ProtoControls::EnableVibration(true);
        g_QexIniData.mbShellAllowDebug = false;
    }
};

TEST_F(QexOptions, InitJoinsHeldVolumesAndTakesTheRestFromTheGame)
{
    Variable held; // as the sound manager holds the volumes it made
    // Registered before Init under the same name. Init has to join this variable and keep its 100
    // rather than put a start value of its own in it.
    ASSERT_TRUE(held.Register("volume_music", -1));
    held.SetIntegerValue(100);
    int sfxBefore = 0;
    const bool sfxHeld = Variable::GetIntegerValue("volume_sfx", sfxBefore) != 0; // by a sound manager started before
    CCameraAvatar::SetCameraControlMode(static_cast<CCameraAvatar::ECameraControlMode>(7));
    ProtoControls::EnableVibration(false);
    CQexGameOptions::Init();
    EXPECT_EQ(value("volume_music"), 100);
    EXPECT_EQ(value("volume_sfx"), sfxHeld ? sfxBefore : 0) << "made here when nobody held it";
    EXPECT_EQ(value("current_camera"), 0) << "mode 7 is not a stored mode";
    EXPECT_EQ(value("rumble_setting"), 0);
    EXPECT_EQ(value("shell_disallow_debug"), 1);

    // Init takes the camera, rumble and debug values from the game, so the options are released
    // and set up again to pick up the changed ones.
    CQexGameOptions::Release();
    CCameraAvatar::SetCameraControlMode(CCameraAvatar::kCameraControlBlockZones);
    ProtoControls::EnableVibration(true);
    g_QexIniData.mbShellAllowDebug = true;
    CQexGameOptions::Init();
    EXPECT_EQ(value("current_camera"), 1);
    EXPECT_EQ(value("rumble_setting"), 1);
    EXPECT_EQ(value("shell_disallow_debug"), 0);
}

TEST_F(QexOptions, SettersStoreAndPassOn)
{
    CQexGameOptions::Init();
    // An unknown mode splits in two: the stored option falls back to 0, while the camera receives
    // 5 unchanged.
    CQexGameOptions::SetCameraControlMode(static_cast<CCameraAvatar::ECameraControlMode>(5));
    EXPECT_EQ(value("current_camera"), 0);
    EXPECT_EQ(CCameraAvatar::GetCameraControlMode(), 5) << "the camera gets the mode as it came";
    CQexGameOptions::SetCameraControlMode(CCameraAvatar::kCameraControlAdvanced);
    EXPECT_EQ(CQexGameOptions::GetCameraControlMode(), CCameraAvatar::kCameraControlAdvanced);

    // The number is stored as given and reads back as -1, but the vibration switch goes off for it
    // and on for 2.
    CQexGameOptions::SetRumbleSetting(-1);
    EXPECT_EQ(CQexGameOptions::GetRumbleSetting(), -1);
    EXPECT_FALSE(ProtoControls::IsVibrationEnabled());
    CQexGameOptions::SetRumbleSetting(2);
    EXPECT_TRUE(ProtoControls::IsVibrationEnabled());

    CQexGameOptions::SetMovieVolume(250);
    EXPECT_EQ(value("volume_movie"), 250) << "no range check";
    CQexGameOptions::SetSFXVolume(-4);
    EXPECT_EQ(CQexGameOptions::GetSFXVolume(), -4);
}

class QexOptionsSound : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // This has to come before the sound start: volumes still held by the options would keep
        // their old values, and the 100 and 50 expected below would not be the sound manager's.
        CQexGameOptions::Release(); // the sound manager makes the volumes at its start values
        SoundManager::SetForcedQuiet(false);
        ASSERT_EQ(0, QorvTest::StartSoundWithTestBank(mDisc));
    }
    void TearDown() override
    {
        CQexGameOptions::Release();
        SoundManager::Init(0);
        SoundManager::Reset(true);
        ObjectModelTest::TearDown();
    }
    static float Volume(SoundManager::ESoundCategory category) { return SoundManager::GetCategory(category)->mfVolume; }
    DiscScratch mDisc;
};

TEST_F(QexOptionsSound, TheVolumeOptionsDriveTheSoundCategories)
{
    CQexGameOptions::Init();
    EXPECT_EQ(CQexGameOptions::GetMusicVolume(), 100) << "the sound manager's start value is kept";
    EXPECT_EQ(CQexGameOptions::GetSFXVolume(), 50);
    CQexGameOptions::SetMusicVolume(30);
    CQexGameOptions::SetSpeechVolume(20);
    CQexGameOptions::SetSFXVolume(10);
    // Options count in percent and categories in fractions, so 30 becomes 0.3. The setter alone
    // carries the change over; the test runs no sound update in between.
    EXPECT_FLOAT_EQ(Volume(SoundManager::kCategoryMusic), 0.3f);
    EXPECT_FLOAT_EQ(Volume(SoundManager::kCategoryVoice), 0.2f);
    EXPECT_FLOAT_EQ(Volume(SoundManager::kCategorySFX), 0.1f);
}

class QexCommonScripts : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        // The script list takes its nodes from this allocator, so it is set before the module is
        // initialised and the first script is placed.
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator()); // as the game's start-up
        CQexLuaScriptModule::PostInit();
    }
    void TearDown() override
    {
        CQexLuaScriptModule::FlushLevel();
        Lua::Shutdown();
    }
    // What the stream reader does for one placed module.
    static void Place(const char* text)
    {
        CQexLuaScriptModule::sInitData.mpScript = const_cast<char*>(text);
        // A script module makes no object. CreateOb returns null, and PostStuff is given that null
        // and works from sInitData alone.
        EXPECT_EQ(CQexLuaScriptModule::CreateOb(), nullptr);
        EXPECT_TRUE(CQexLuaScriptModule::PostStuff(nullptr));
    }
};

TEST_F(QexCommonScripts, PlacedScriptsRunAtOnceAndAgainInOrderAfterARestart)
{
    // The "or ''" lets the script run in a state where the global does not exist yet. Since each
    // run appends, the text shows both the order and the number of runs.
    static const char first[] = "order = (order or '') .. 'a'";
    static const char second[] = "order = (order or '') .. 'b'";
    Place(first);
    Place(nullptr); // a module without a script runs and keeps nothing
    Place(second);
    EXPECT_EQ(QorvTest::GlobalText("order"), "ab");
    EXPECT_EQ(CQexLuaScriptModule::GetCommonScriptCount(), 2u);

    CQexLuaScriptModule::LoadCommonScripts();
    // Had the old Lua state survived, the second run would have given "abab".
    EXPECT_EQ(QorvTest::GlobalText("order"), "ab") << "a fresh state ran both once, in order";
    EXPECT_EQ(QorvTest::ScriptValue("v = type(game) .. type(qex.construct_or_confirm_save_state)"), "tablefunction");

    CQexLuaScriptModule::FlushLevel();
    CQexLuaScriptModule::LoadCommonScripts();
    // After the flush no script is left to run, and the new state has no such global, which reads
    // as the text "nil".
    EXPECT_EQ(QorvTest::GlobalText("order"), "nil");
}

} // namespace
