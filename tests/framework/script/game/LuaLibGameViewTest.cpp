// The "game" script functions on views, cameras, shakes, sounds, fades, shell
// pages, toggle buttons and ini files, called from script.
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "engine/shell/Variable.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CCameraShake.h"
#include "framework/camera/CCameraShakeManager.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/shell/CToggleButton.h"
#include "framework/sound/CDSPEffectParams.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CViewFade.h"
#include "framework/visual/FullscreenFade.h"
#include "framework/visual/ViewFadeManager.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/ShellTestSupport.h"

#include <lua.hpp>

#include "tests/framework/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using Qorv::Color;
using Qorv::Vector3;

namespace {

// Stays wherever the test puts it.
class FixedCamera : public CCamera
{
public:
    // With nothing done here, a camera's position and field of view change when the test or a
    // script sets them, so positions can be compared exactly.
    void Manage(float) override {}
};

// One view and two still cameras, all members of the fixture and registered by address. View 0
// starts on camera 0, and the tests see through the view, the managers and Lua globals what a
// script call changed.
class LuaLibGameViewTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Qorv::Shell::Variable::Init();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        // Room for camera numbers 0 to 99 with 0 and 1 filled, so the tests have both an empty
        // number (57) and one just past the end (100).
        CameraManager::Init(100);
        // Room for two views with view 0 registered, which leaves view 1 in range but empty.
        ViewManager::Init(2);
        ASSERT_TRUE(ViewManager::RegisterView(0, &mView));
        ASSERT_TRUE(CameraManager::RegisterCamera(0, &mCamera0));
        ASSERT_TRUE(CameraManager::RegisterCamera(1, &mCamera1));
        // The cameras differ by 10 along x alone, so the view's x tells which camera it uses, or
        // how far a handoff has come.
        mCamera1.mData.mPosition = Vector3(10, 0, 0);
        mView.SetCamera(0);
        ASSERT_EQ(0, QorvTest::StartSoundWithTestBank(mDisc));
        // Drops any fade left over, so a test that expects no fade starts with none.
        ViewFadeManager::Flush();
    }
    void TearDown() override
    {
        ViewFadeManager::Flush();
        SoundManager::Reset(false);
        // The managers hold addresses of members, so these must be unregistered before the fixture
        // is destroyed.
        CameraManager::UnregisterCamera(0);
        CameraManager::UnregisterCamera(1);
        ViewManager::UnregisterView(0);
        // The current chunk and the active button are global pointers to objects the tests own, so
        // they are cleared for the next test.
        Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
        CToggleButton::SetActive(nullptr);
        Qorv::Shell::Variable::Init();
        Lua::Shutdown();
        ObjectModelTest::TearDown();
    }
    static int Run(const std::string& text) { return QorvTest::RunScript(text); }
    static double Number(const char* name) { return QorvTest::GlobalNumber(name); }
    static std::string Text(const char* name) { return QorvTest::GlobalText(name); }
    // Gives the object the name scripts will look up, registers it and hands its lifetime to the
    // managed list. Callers therefore do not delete what they get back.
    template <class T>
    static T* Named(T* object, const char* name)
    {
        object->SetName(name);
        CObjectRegistry::spCurrentManager->AddObject(object);
        CGameObject::ManageObject(object);
        return object;
    }
    // The category decides whether a sound has to be placed; the placed sounds test relies on
    // that.
    static CSoundArchetype* Sound(const char* name, unsigned int category)
    {
        return Named(QorvTest::MakeSingleArchetype(name, category, CSoundArchetype::kSoundTypeFireAndForget), name);
    }
    // The fade kept under a null view is the one for the whole screen. GetFade returns null when
    // there is none, so a fade must have been started before this is called.
    static Color ScreenColour()
    {
        Color colour;
        ViewFadeManager::GetFade(nullptr)->GetColour().GetCurrentAsInt(colour);
        return colour;
    }
    // Narrows 16-bit units to char, which is enough for the plain ASCII labels used here. A
    // missing string gives an empty label.
    static std::string Label(const char* variable)
    {
        const unsigned short* text = Qorv::Shell::Variable::GetVariableStringValue(variable);
        std::string label;
        while (text && *text)
            label += static_cast<char>(*text++);
        return label;
    }

    DiscScratch mDisc;
    CView mView;
    FixedCamera mCamera0;
    FixedCamera mCamera1;
};

TEST_F(LuaLibGameViewTest, MissingAndWrongTypedArgumentsAreScriptErrors)
{
    // Optional arguments are checked as well: the fourth argument of view_handoff_camera must be a
    // string, and the sixth of fullscreen_fade must be a number, since a second colour begins
    // there.
    const char* calls[] = {
        "game.play_fire_and_forget()",
        "game.play_fire_and_forget('Boom', 'x')",
        "game.turn_on_dsp_effect()",
        "game.view_set_camera(0)",
        "game.view_set_camera('a', 0)",
        "game.view_handoff_camera(0, 1)",
        "game.view_handoff_camera(0, 1, 1, 5)",
        "game.view_get_pos()",
        "game.camera_get_fov()",
        "game.camera_get_fov('zero')",
        "game.camera_set_fov(0)",
        "game.start_camera_shake()",
        "game.start_camera_shake('S', 'long')",
        "game.stop_camera_shake()",
        "game.fullscreen_fade()",
        "game.fullscreen_fade(1, 'red')",
        "game.fullscreen_fade(1, 0, 0, 0, 255, 'done')",
        "game.fullscreen_fade_to(1, 0, 0, 0)",
        "game.fullscreen_fade_to(1, 0, 0, 0, 0, 7)",
        "game.shell_gotopage()",
        "game.shell_gotopage(3)",
        "game.set_togglebutton_text()",
        "game.set_togglebutton_text_direct({})",
        "game.load_ini_file()",
        "game.load_ini_file(true)",
    };
    for (const char* call : calls)
        EXPECT_NE(0, Run(call)) << call;
    // The failed calls had no partial effect: no fade was created, and view 0 still uses camera 0.
    EXPECT_EQ(nullptr, ViewFadeManager::GetFade(nullptr));
    EXPECT_EQ(&mCamera0, mView.GetCamera());
}

TEST_F(LuaLibGameViewTest, FieldOfViewIsReadAndWrittenInDegrees)
{
    ASSERT_EQ(0, Run("a = game.camera_get_fov(0); game.camera_set_fov(0, 90); b = game.camera_get_fov(0)"));
    // The camera stores radians, so the value read has been through a conversion and needs a
    // tolerance.
    EXPECT_NEAR(80.0, Number("a"), 1e-4);
    EXPECT_NEAR(90.0, Number("b"), 1e-4);
    // 90 degrees is pi / 2, or 1.5707963 radians.
    EXPECT_NEAR(1.5707963f, mCamera0.mData.mfFieldOfView, 1e-6f);
}

TEST_F(LuaLibGameViewTest, NumbersThatNameNoViewOrCameraDoNothing)
{
    ASSERT_EQ(0, Run("a = game.camera_get_fov(57); b = game.camera_get_fov(-1); c = game.camera_get_fov(100)"));
    // With no camera to read, the answer is a fixed 80, so it is compared exactly and not within a
    // tolerance.
    EXPECT_EQ(80.0, Number("a"));
    EXPECT_EQ(80.0, Number("b"));
    EXPECT_EQ(80.0, Number("c"));
    // The calls pair a valid view with an empty or negative camera number, and a valid camera with
    // an empty or out-of-range view. They are ignored without a script error.
    const char* calls[] = {"game.camera_set_fov(-1, 10)",        "game.camera_set_fov(100, 10)",
                           "game.view_set_camera(1, 1)",         "game.view_set_camera(-1, 1)",
                           "game.view_set_camera(0, 57)",        "game.view_set_camera(0, -3)",
                           "game.view_handoff_camera(0, 57, 1)", "game.view_handoff_camera(9, 1, 1)"};
    for (const char* call : calls)
        EXPECT_EQ(0, Run(call)) << call;
    EXPECT_EQ(&mCamera0, mView.GetCamera());
    EXPECT_FALSE(mView.IsHandingOff());
    // A view that is not registered reports the origin.
    ASSERT_EQ(0, Run("x, y, z = game.view_get_pos(1)"));
    EXPECT_EQ(0.0, Number("x"));
    EXPECT_EQ(0.0, Number("z"));
}

TEST_F(LuaLibGameViewTest, AViewLooksThroughTheCameraItIsGiven)
{
    // The position is right in the same chunk as the switch, with no Manage call in between.
    ASSERT_EQ(0, Run("game.view_set_camera(0, 1); x, y, z = game.view_get_pos(0)"));
    EXPECT_EQ(&mCamera1, mView.GetCamera());
    EXPECT_EQ(10.0, Number("x"));
    EXPECT_EQ(0.0, Number("y"));
}

TEST_F(LuaLibGameViewTest, AHandoffEasesOnlyForTheWordEaseInOutInAnyCase)
{
    const struct
    {
        const char* call;
        // The view's x after 0.25 s of a 1 s handoff from x = 0 to x = 10. Linear gives 10 * 0.25
        // = 2.5; eased gives 10 * (1 - cos(pi / 4)) / 2 = 1.464466.
        float quarterX;
    } cases[] = {
        {"game.view_handoff_camera(0, 1, 1, 'EaseInOut')", 1.464466f},
        {"game.view_handoff_camera(0, 1, 1, 'EASEINOUT')", 1.464466f},
        {"game.view_handoff_camera(0, 1, 1)", 2.5f},
        {"game.view_handoff_camera(0, 1, 1, 'ease')", 2.5f},
    };
    for (const auto& c : cases)
    {
        // Puts the view back on camera 0, so the handoff in each case starts from x = 0.
        mView.SetCamera(0);
        ASSERT_EQ(0, Run(c.call)) << c.call;
        EXPECT_TRUE(mView.IsHandingOff()) << c.call;
        mView.Manage(0.25f);
        EXPECT_NEAR(c.quarterX, mView.GetCameraData().mPosition.x, 1e-4f) << c.call;
    }
}

TEST_F(LuaLibGameViewTest, AOneColourFadeRunsFromTheScreensColourToOpaqueBlack)
{
    ASSERT_EQ(0, Run("game.fullscreen_fade(0, 255, 255, 255, 255)")); // at once: white
    EXPECT_EQ(Color(255, 255, 255, 255), ScreenColour());
    ASSERT_EQ(0, Run("game.fullscreen_fade(1, 0, 0, 0, 255)"));
    // Starting the fade changes nothing on screen yet; the colour moves when the manager is
    // updated.
    EXPECT_EQ(Color(255, 255, 255, 255), ScreenColour());
    // One update of the full duration ends exactly on the target colour.
    ViewFadeManager::Update(1.0f);
    EXPECT_EQ(Color(0, 0, 0, 255), ScreenColour());
}

TEST_F(LuaLibGameViewTest, ATwoColourFadeStartsFromItsSecondColour)
{
    // White is put on screen first, so that a fade wrongly starting from the screen's colour would
    // show up.
    ASSERT_EQ(0, Run("game.fullscreen_fade(0, 255, 255, 255, 255)"));
    // The sixth argument begins the second colour. Its missing components count as 0, so a single
    // 0 means (0, 0, 0, 0).
    ASSERT_EQ(0, Run("game.fullscreen_fade(1, 0, 0, 0, 255, 0)"));
    EXPECT_EQ(Color(0, 0, 0, 0), ScreenColour()); // (0, 0, 0, 0) first, not the white on screen
    EXPECT_EQ(Color(0, 0, 0, 255), Qorv::FullscreenFade::GetTargetColor());
    ViewFadeManager::Update(0.5f);
    // Halfway from 0 to 255 is 127.5, which is cut to 127.
    EXPECT_EQ(Color(0, 0, 0, 127), ScreenColour());
}

TEST_F(LuaLibGameViewTest, AFadeRunsItsCompletionScriptOnceWithNoArgument)
{
    // The argument is stored as text, so "nil" proves that the function ran and received nothing,
    // while an unset global would not.
    ASSERT_EQ(0, Run("runs = 0; function Faded(a) runs = runs + 1; arg = tostring(a) end"));
    ASSERT_EQ(0, Run("game.fullscreen_fade(1, 300, 0, 0, 255, 0, 0, 0, 0, 'Faded')"));
    // 300 does not fit in a byte: 300 - 256 = 44.
    EXPECT_EQ(Color(44, 0, 0, 255), Qorv::FullscreenFade::GetTargetColor()); // low bytes
    ViewFadeManager::Update(0.5f);
    EXPECT_EQ(0.0, Number("runs"));
    ViewFadeManager::Update(0.5f);
    // The fade was already complete after the second update; this one shows that the script is not
    // called again.
    ViewFadeManager::Update(0.5f);
    EXPECT_EQ(1.0, Number("runs"));
    EXPECT_EQ("nil", Text("arg"));
    // With no duration the fade completes inside the call, so the script has run before any update
    // and the count goes from 1 to 2.
    ASSERT_EQ(0, Run("game.fullscreen_fade_to(0, 1, 2, 3, 4, 'Faded')"));
    EXPECT_EQ(2.0, Number("runs"));
    EXPECT_EQ(Color(1, 2, 3, 4), ScreenColour());
}

TEST_F(LuaLibGameViewTest, PlacedSoundsNeedAllThreeCoordinates)
{
    // Categories 3 and 1 need a position, while category 0 plays without one. The table below
    // covers none, two and all three coordinates.
    Sound("Scream", 3);
    Sound("Bang", 1);
    Sound("Click", 0);
    const struct
    {
        const char* call;
        bool plays;
        Vector3 position;
    } cases[] = {
        {"game.play_fire_and_forget('Scream')", false, {}},
        {"game.play_fire_and_forget('Bang', 1, 2)", false, {}},
        {"game.play_fire_and_forget('Bang', 1, 2, 3)", true, {1, 2, 3}},
        {"game.play_fire_and_forget('Click')", true, {0, 0, 0}},
        {"game.play_fire_and_forget('Nothing', 1, 2, 3)", false, {}},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(0, Run(c.call)) << c.call;
        // The previous case ended with a reset, so the count belongs to this call alone. A sound
        // that does not play is no script error.
        ASSERT_EQ(c.plays ? 1u : 0u, SoundManager::GetFireAndForgetCount()) << c.call;
        if (c.plays)
        {
            EXPECT_EQ(c.position, SoundManager::GetFireAndForget(0)->GetPosition()) << c.call;
            EXPECT_EQ(1.0f, SoundManager::GetFireAndForget(0)->GetVolumeScale());
        }
        SoundManager::Reset(false); // the engine releases the event, and the sound with it
        EXPECT_EQ(0u, SoundManager::GetFireAndForgetCount());
    }
}

TEST_F(LuaLibGameViewTest, DspEffectsAreSwitchedByTheirParameterObjects)
{
    auto* reverb = Named(new CDSPEffectParams(), "Reverb");
    // The unknown name comes second, to show that it does not displace the effect already in
    // force.
    ASSERT_EQ(0, Run("game.turn_on_dsp_effect('Reverb'); game.turn_on_dsp_effect('Nothing')"));
    EXPECT_EQ(reverb, SoundManager::GetDSPEffectInForce());
    // Turning off by a name that matches nothing must leave the current effect running.
    ASSERT_EQ(0, Run("game.turn_off_dsp_effect('Nothing')"));
    EXPECT_EQ(reverb, SoundManager::GetDSPEffectInForce());
    ASSERT_EQ(0, Run("game.turn_off_dsp_effect('Reverb')"));
    EXPECT_EQ(nullptr, SoundManager::GetDSPEffectInForce());
    // Without a name, whichever effect is in force is turned off.
    ASSERT_EQ(0, Run("game.turn_on_dsp_effect('Reverb'); game.turn_off_dsp_effect()"));
    EXPECT_EQ(nullptr, SoundManager::GetDSPEffectInForce());
}

TEST_F(LuaLibGameViewTest, CameraShakesStartAndStopFromScript)
{
    auto* shake = Named(static_cast<CCameraShake*>(CCameraShake::CreateOb()), "Quake");
    // The hold lasts longer than the 0.5 s sampled below, so the shake is still at full strength
    // when it is measured.
    shake->mfHold = 1.0f;
    shake->mfPitch = 0.05f;
    shake->mfPitchFrequency = 0.5f; // a quarter wave in 0.5 s: the full displacement
    CCameraShakeManager::Init();
    ASSERT_EQ(0, Run("game.start_camera_shake('Quake')"));
    // The manager advances the shake first, and the view then picks up the result in Manage. The
    // other order would show the view an older state.
    CCameraShakeManager::Instance()->PreCollideUpdate(0.5f);
    mView.Manage(0.5f);
    EXPECT_NEAR(0.05f, mView.GetShakeAngles().x, 1e-5f); // scale 1 by default
    // Starting an unknown shake is ignored, so it cannot put back the motion that was just
    // stopped.
    ASSERT_EQ(0, Run("game.stop_camera_shake('Quake'); game.start_camera_shake('Nothing', 2)"));
    CCameraShakeManager::Instance()->PreCollideUpdate(0.01f);
    mView.Manage(0.01f);
    EXPECT_EQ(Vector3::ZERO, mView.GetShakeAngles()); // no ramp down: stopped at once
    CCameraShakeManager::Shutdown();
}

TEST_F(LuaLibGameViewTest, ShellPagesChangeOnlyWithACurrentChunk)
{
    // With no current chunk the call is ignored and raises no error.
    ASSERT_EQ(0, Run("game.shell_gotopage('Options')"));
    Qorv::Shell::Chunk chunk;
    ASSERT_TRUE(QorvTest::MakeTwoPageChunk(chunk, "Main", "Options"));
    Qorv::Shell::ShellState::SetCurrentChunk(&chunk);
    // 'Main' is already showing, 'Options' is queued, and the unknown 'None' leaves that queue as
    // it was.
    ASSERT_EQ(0, Run("game.shell_gotopage('Main'); game.shell_gotopage('Options'); game.shell_gotopage('None')"));
    // A page change waits in the queue, so the old page stays current until FlushQueue.
    EXPECT_STREQ("Main", chunk.GetCurrentPageName());
    ASSERT_NE(nullptr, chunk.GetQueuedPage());
    EXPECT_STREQ("Options", chunk.GetQueuedPage()->GetName());
    EXPECT_EQ(Qorv::Shell::Chunk::kQueueForward, chunk.GetQueuedMode());
    chunk.FlushQueue();
    EXPECT_STREQ("Options", chunk.GetCurrentPageName());
}

TEST_F(LuaLibGameViewTest, ToggleButtonsAreLabelledOnlyDuringTheirCallbackAndCutTo63Characters)
{
    // The button's name is also the name of the shell variable that receives its label.
    CToggleButton button("Vibration");
    ASSERT_EQ(0, Run("game.set_togglebutton_text_direct('Off')"));
    // No button is active yet, so the text has nowhere to go and the variable has no string.
    EXPECT_EQ(nullptr, Qorv::Shell::Variable::GetVariableStringValue("Vibration"));
    CToggleButton::SetActive(&button);
    ASSERT_EQ(0, Run("game.set_togglebutton_text_direct('On')"));
    EXPECT_EQ("On", Label("Vibration"));
    ASSERT_EQ(0, Run("game.set_togglebutton_text_direct(string.rep('x', 70))"));
    // 70 characters are cut to 63, without a script error.
    EXPECT_EQ(std::string(63, 'x'), Label("Vibration"));
    ASSERT_EQ(0, Run("game.set_togglebutton_text('NO_SUCH_TAG')"));
    // An unknown tag gives an empty label and does not leave the old text standing.
    EXPECT_EQ("", Label("Vibration"));
}

// The test game's reader names every file it is asked for as parsed.
TEST_F(LuaLibGameViewTest, TheLastIniFileReadIsReported)
{
    // The test creates no 'level.ini' beforehand. The name is reported just as the script passed
    // it, with no path added.
    ASSERT_EQ(0, Run("game.load_ini_file('level.ini'); name = game.get_last_parsed_ini_file()"));
    EXPECT_EQ("level.ini", Text("name"));
}

} // namespace
