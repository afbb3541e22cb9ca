// The "game" script functions on HUD texts, sprites, timers, meters and
// switches, called from script against the real HUD objects.
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"

#include "framework/hud/CHudFlashingParams.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudMultiSwitch.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudText.h"
#include "framework/hud/CHudTimedisplay.h"
#include "framework/hud/CHudTimer.h"
#include "framework/object/CSimpleTimer.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"

#include <string>

namespace {

// Runs Lua snippets against live HUD objects and then reads the C++ side to see what the script
// did. The fixture brings up the HUD, the script state and the game library in that order, then
// attaches the objects to one shared panel under the names the scripts pass. Calls go in through
// Run, where zero means success, or through Value, which hands back the script's v as text. Two
// kinds of bad call are kept apart: wrong arguments make the script fail, while a name that fits
// no suitable object leaves the status at zero and changes nothing.
class LuaLibGameHudTest : public QorvTest::HudTest
{
protected:
    // The game library needs a working script state, so Lua::Init has to succeed first, and the
    // ASSERTs leave SetUp early if either step fails. The flashing parameters are made but not
    // attached: a text refers to them, and they have no place on the panel.
    void SetUp() override
    {
        HudTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        mpElement = Element("Panel");
        mpText = Attached(Make<CHudText>("Label"));
        mpTimer = Attached(Make<CHudTimer>("Clock"));
        mpDisplay = Attached(Make<CHudTimedisplay>("Countdown"));
        mpSprite = Attached(Make<CHudSprite>("Icon"));
        mpMeter = Attached(Make<CHudMeter>("Meter"));
        mpSwitch = Attached(Make<CHudMultiSwitch>("Lights"));
        mpParams = Make<CHudFlashingParams>("Blink");
    }
    // Undoes SetUp backwards, so the script state is gone before the HUD underneath it is taken
    // down.
    void TearDown() override
    {
        Lua::Shutdown();
        HudTest::TearDown();
    }
    // Gives the object its panel before Init and enables it after Init, whose zero result means
    // success. The check is an EXPECT because GoogleTest's ASSERT macros return without a value
    // and can't be used in a function that returns one.
    template <class T>
    T* Attached(T* object)
    {
        object->SetHudElement(mpElement);
        EXPECT_EQ(0u, object->Init());
        object->Enable();
        return object;
    }
    static int Run(const std::string& text) { return QorvTest::RunScript(text); }
    static std::string Value(const std::string& text) { return QorvTest::ScriptValue(text); }

    CHudElement* mpElement = nullptr;
    CHudText* mpText = nullptr;
    CHudTimer* mpTimer = nullptr;
    CHudTimedisplay* mpDisplay = nullptr;
    CHudSprite* mpSprite = nullptr;
    CHudMeter* mpMeter = nullptr;
    CHudMultiSwitch* mpSwitch = nullptr;
    CHudFlashingParams* mpParams = nullptr;
};

TEST_F(LuaLibGameHudTest, MissingAndWrongTypedArgumentsAreScriptErrors)
{
    // The names are real ones wherever a name is given, so a failure can only come from the other
    // arguments. The types are strict: 1 is no boolean for show_hide, and 7 is no script name for
    // the meter, although Lua itself converts numbers to strings. The long flash call shows that a
    // wrong type in the very last optional colour value is still an error.
    const char* calls[] = {
        "game.hud_text_show_hide('Label')",
        "game.hud_text_show_hide('Label', 1)",
        "game.set_hud_text('Label')",
        "game.set_hud_text_numeric('Label', {})",
        "game.set_hud_text_position('Label', 1)",
        "game.hud_text_set_color('Label', 'red', 0, 0)",
        "game.hud_text_set_color('Label', 255, 0)",
        "game.hud_text_set_flash_params('Label')",
        "game.hud_timedisplay_set_limits('Countdown', 'low', 1)",
        "game.hud_timer_start('Clock', 5)",
        "game.hud_timer_start('Clock', true, 'soon')",
        "game.hud_timer_reset('Clock', true)",
        "game.hud_timer_set_limits('Clock')",
        "game.hud_sprite_show_hide('Icon', 'yes')",
        "game.hud_sprite_flash('Icon', 'fast')",
        "game.hud_sprite_flash('Icon', 0, 1, 1, 1, 1, 255, 0, 0, 255, 0, 0, 0, 'x')",
        "game.hud_meter_set_progress('Meter')",
        "game.hud_meter_set_progress_in_time('Meter', 0.5)",
        "game.hud_meter_set_progress_in_time('Meter', 0.5, 1, 7)",
        "game.hud_multi_switch_set_state('Lights')",
        "game.hud_multi_switch_set_state('Lights', 'on')",
        "game.hud_timer_query()",
        "game.hud_meter_get_progress()",
    };
    for (const char* call : calls)
        EXPECT_NE(0, Run(call)) << call;
}

TEST_F(LuaLibGameHudTest, UnknownObjectsAndObjectsOfAnotherClassDoNothing)
{
    // Besides the unknown 'Nobody', the list uses real objects of the wrong class, such as the
    // sprite 'Icon' given to a text function. The timer 'Clock' and the time display 'Countdown'
    // also count as different classes, so neither accepts the other's functions.
    const char* calls[] = {
        "game.hud_text_show_hide('Nobody', false)",
        "game.set_hud_text('Icon', 'TAG')",
        "game.set_hud_text_numeric('Nobody', '12')",
        "game.set_hud_text_position('Nobody', 1, 2)",
        "game.hud_text_set_color('Meter', 1, 2, 3)",
        "game.hud_text_teleport_home('Nobody')",
        "game.hud_text_set_flash_params('Label', 'Nobody')",
        "game.hud_timedisplay_set_limits('Clock', 0, 1)",
        "game.hud_timedisplay_set_simple_timer('Countdown', 'Nobody')",
        "game.hud_timer_start('Countdown', true, 3)",
        "game.hud_timer_stop('Nobody')",
        "game.hud_timer_reset('Nobody', 4)",
        "game.hud_timer_set_limits('Nobody', 0, 1)",
        "game.hud_sprite_show_hide('Label', false)",
        "game.hud_sprite_set_color('Nobody', 1, 2, 3)",
        "game.hud_sprite_flash('Nobody', 2)",
        "game.hud_sprite_teleport_home('Nobody')",
        "game.hud_meter_stop('Icon')",
        "game.hud_meter_set_progress('Icon', 0.5)",
        "game.hud_meter_set_progress_in_time('Nobody', 0.5, 1, 'Done')",
        "game.hud_multi_switch_set_state('Meter', 2)",
    };
    for (const char* call : calls)
        EXPECT_EQ(0, Run(call)) << call;
    // Queries still return a number here, so a script can't tell a missing timer from one that
    // stands at zero.
    EXPECT_EQ("0", Value("v = game.hud_timer_query('Nobody')"));
    EXPECT_EQ("0", Value("v = game.hud_meter_get_progress('Label')"));
    // These are the values the objects had after SetUp, including a meter that starts full at 1
    // and a switch that starts at state 0.
    EXPECT_TRUE(mpText->IsEnabled());
    EXPECT_EQ(nullptr, mpText->GetFlashParams());
    EXPECT_TRUE(mpSprite->IsVisible());
    EXPECT_FALSE(mpSprite->IsFlashing());
    EXPECT_EQ(1.0f, mpMeter->GetMeterProgress());
    EXPECT_EQ(0u, mpSwitch->GetState());
}

TEST_F(LuaLibGameHudTest, TextFunctionsDriveTheText)
{
    // The tag must have its text before the script uses it. set_hud_text looks the tag up, while
    // set_hud_text_numeric shows its string as it is.
    SetTexts({{"HUD_LIVES", "Lives"}});
    ASSERT_EQ(0, Run("game.set_hud_text('Label', 'HUD_LIVES')"));
    EXPECT_EQ("Lives", QorvTest::ShownAscii(mpText));
    ASSERT_EQ(0, Run("game.set_hud_text_numeric('Label', '3:07')"));
    EXPECT_EQ("3:07", QorvTest::ShownAscii(mpText));
    ASSERT_EQ(0, Run("game.set_hud_text_position('Label', 12, 34)"));
    // One coordinate is read from the atom and the other from the home position, because the call
    // has to set both places.
    EXPECT_EQ(12.0f, mpText->GetAtom().GetX());
    EXPECT_EQ(34.0f, mpText->GetHomeY());

    // Channels are cut to whole numbers and wrap at 256 instead of being clamped: 256 + 7 = 263
    // gives 7, -1 gives 255, 300 gives 300 - 256 = 44, and 1.9 gives 1. A missing alpha means 255,
    // while an explicit 0 is kept.
    const struct
    {
        const char* call;
        Qorv::Color expected;
    } colours[] = {
        {"game.hud_text_set_color('Label', 255, 0, 0)", Qorv::Color(255, 0, 0, 255)},
        {"game.hud_text_set_color('Label', 256 + 7, -1, 0, 300)", Qorv::Color(7, 255, 0, 44)},
        {"game.hud_text_set_color('Label', 1.9, 2, 3, 0)", Qorv::Color(1, 2, 3, 0)},
    };
    for (const auto& c : colours)
    {
        ASSERT_EQ(0, Run(c.call)) << c.call;
        EXPECT_EQ(c.expected, mpText->GetAtom().GetColor()) << c.call;
    }

    ASSERT_EQ(0, Run("game.hud_text_set_flash_params('Label', 'Blink')"));
    EXPECT_EQ(mpParams, mpText->GetFlashParams());
    ASSERT_EQ(0, Run("game.hud_text_show_hide('Label', false)"));
    EXPECT_FALSE(mpText->IsEnabled());
    ASSERT_EQ(0, Run("game.hud_text_show_hide('Label', true)"));
    EXPECT_TRUE(mpText->IsEnabled());
}

TEST_F(LuaLibGameHudTest, SpriteFlashTakesEachGroupOfOptionalValuesOnlyWhenComplete)
{
    // Distinct starting values make it visible when a later call leaves a group alone.
    mpSprite->SetFlashParams(2.0f, 0.5f, 0.0f, 0.5f);
    mpSprite->SetFlashColors(Qorv::Color(1, 1, 1, 1), Qorv::Color(2, 2, 2, 2));
    ASSERT_EQ(0, Run("game.hud_sprite_flash('Icon')"));
    EXPECT_TRUE(mpSprite->IsFlashing());
    EXPECT_EQ(CHudSprite::kFlashRamp, mpSprite->GetFlashType());
    EXPECT_EQ(0.5f, mpSprite->GetFlashPeriod()) << "the current parameters";
    mpSprite->StopFlashing();

    // The type and four parameters form a complete group and are taken. The three colour values
    // after them lack an alpha, so the first flash colour stays at 1, 1, 1, 1.
    ASSERT_EQ(0, Run("game.hud_sprite_flash('Icon', 1, 0.5, 0.25, 1, 1, 255, 0, 0)"));
    EXPECT_EQ(CHudSprite::kFlashSine, mpSprite->GetFlashType());
    EXPECT_EQ(0.5f, mpSprite->GetFlashDuration());
    EXPECT_EQ(0.25f, mpSprite->GetFlashPeriod());
    EXPECT_EQ(1.0f, mpSprite->GetFlashThreshold());
    EXPECT_EQ(Qorv::Color(1, 1, 1, 1), mpSprite->GetFlashColor1()) << "three colour values change nothing";
    mpSprite->StopFlashing();

    // Two of four parameters are dropped as a group, so the period is still the 0.25 of the
    // previous call and not 0.5. The type is accepted on its own.
    ASSERT_EQ(0, Run("game.hud_sprite_flash('Icon', 2, 0.5, 0.5)"));
    EXPECT_EQ(0.25f, mpSprite->GetFlashPeriod()) << "two parameters change nothing";
    mpSprite->StopFlashing();

    // With both colours complete, the second one wraps like a text colour: 256 + 9 = 265 gives 9.
    ASSERT_EQ(0, Run("game.hud_sprite_flash('Icon', 2, -1, 1, 0, 0.5, 255, 0, 0, 255, 0, 0, 256 + 9, 128)"));
    EXPECT_EQ(Qorv::Color(255, 0, 0, 255), mpSprite->GetFlashColor1());
    EXPECT_EQ(Qorv::Color(0, 0, 9, 128), mpSprite->GetFlashColor2());
    EXPECT_EQ(CHudSprite::kFlashSquare, mpSprite->GetFlashType());

    ASSERT_EQ(0, Run("game.hud_sprite_set_color('Icon', 255, 0, 0)"));
    EXPECT_EQ(Qorv::Color(255, 0, 0, 255), mpSprite->GetColor());
    ASSERT_EQ(0, Run("game.hud_sprite_show_hide('Icon', false)"));
    EXPECT_FALSE(mpSprite->IsVisible());
    // Moves the atom by hand so that the teleport has something to undo.
    mpSprite->GetAtom().SetPosition(99.0f, 99.0f);
    ASSERT_EQ(0, Run("game.hud_sprite_teleport_home('Icon')"));
    float x = 0.0f, y = 0.0f;
    mpSprite->GetAtom().GetPosition(x, y);
    EXPECT_EQ(mpSprite->GetX(), x);
}

TEST_F(LuaLibGameHudTest, TimerFunctionsStartStopResetAndQuery)
{
    // The second argument selects counting down and the third is the starting time, so one second
    // later the query gives 5 - 1 = 4.
    ASSERT_EQ(0, Run("game.hud_timer_start('Clock', true, 5)"));
    EXPECT_EQ(-1, mpTimer->GetDirection());
    Tick(1.0f);
    EXPECT_EQ("4", Value("v = game.hud_timer_query('Clock')"));
    ASSERT_EQ(0, Run("game.hud_timer_start('Clock')"));
    EXPECT_EQ(1, mpTimer->GetDirection()) << "counts up by default and keeps its time";
    EXPECT_EQ(4.0f, mpTimer->GetTime());
    // Counting up from 4 for one second would reach 5, but the upper limit holds the time at 4.5.
    ASSERT_EQ(0, Run("game.hud_timer_set_limits('Clock', 0, 4.5)"));
    Tick(1.0f);
    EXPECT_EQ(4.5f, mpTimer->GetTime());
    ASSERT_EQ(0, Run("game.hud_timer_stop('Clock')"));
    EXPECT_EQ(0, mpTimer->GetDirection());
    ASSERT_EQ(0, Run("game.hud_timer_reset('Clock', 3)"));
    EXPECT_EQ(3.0f, mpTimer->GetTime());
    ASSERT_EQ(0, Run("game.hud_timer_reset('Clock')"));
    EXPECT_EQ(0.0f, mpTimer->GetTime());

    // The timer is started at 30 and the display is limited to 20, so the shown text is 0:20 and
    // not 0:30. The value from new_timer is passed on directly in place of a name.
    ASSERT_EQ(0, Run("local t = game.new_timer() game.start_timer(t, 30, true) "
                     "game.hud_timedisplay_set_limits('Countdown', 0, 20) "
                     "game.hud_timedisplay_set_simple_timer('Countdown', t)"));
    ASSERT_NE(nullptr, mpDisplay->GetTimer());
    EXPECT_EQ("0:20", QorvTest::ShownAscii(mpDisplay)) << "clamped to the upper limit";
}

TEST_F(LuaLibGameHudTest, MeterFunctionsRunTheCompletionScriptWithTheMetersName)
{
    // Done appends to a table, so its length counts the calls and a second call for the same move
    // would show.
    ASSERT_EQ(0, Run("done = {} function Done(name) done[#done + 1] = name end"));
    ASSERT_EQ(0, Run("game.hud_meter_set_progress('Meter', 0.75)"));
    EXPECT_EQ("0.75", Value("v = game.hud_meter_get_progress('Meter')"));
    ASSERT_EQ(0, Run("game.hud_meter_set_progress_in_time('Meter', 0.25, 1, 'Done')"));
    Tick(0.5f);
    EXPECT_EQ("0", Value("v = #done"));
    Tick(0.5f);
    EXPECT_EQ("Meter", Value("v = done[1]"));
    // An extra tick after the end proves that completion is reported once.
    Tick(0.5f);
    EXPECT_EQ("1", Value("v = #done"));

    // Going from 0.25 to 1 in one second, the meter is at 0.25 + 0.75 * 0.5 = 0.625 when it is
    // stopped. It stays there, and the completion script is not called for a move that was cut
    // short.
    ASSERT_EQ(0, Run("game.hud_meter_set_progress_in_time('Meter', 1, 1, 'Done')"));
    Tick(0.5f);
    ASSERT_EQ(0, Run("game.hud_meter_stop('Meter')"));
    Tick(1.0f);
    EXPECT_EQ("1", Value("v = #done"));
    EXPECT_EQ("0.625", Value("v = game.hud_meter_get_progress('Meter')"));
    ASSERT_EQ(0, Run("game.hud_meter_set_progress_in_time('Meter', 0, 0.5)"));
    Tick(0.5f);
    EXPECT_EQ(0.0f, mpMeter->GetMeterProgress()) << "no script is fine";
}

TEST_F(LuaLibGameHudTest, MultiSwitchStatesCountFromOne)
{
    // Starts away from 0 so that the first case has to change the state.
    mpSwitch->SetState(4);
    // Script states are one higher than the switch's own, which run up to 15, so 16 gives 15 and
    // 17 is held there. Zero gives the first state, but a negative number such as -3 ends up at
    // the last one.
    const struct
    {
        int scriptState;
        unsigned state;
    } cases[] = {{1, 0}, {0, 0}, {16, 15}, {17, 15}, {-3, 15}, {2, 1}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(0, Run("game.hud_multi_switch_set_state('Lights', " + std::to_string(c.scriptState) + ")"));
        EXPECT_EQ(c.state, mpSwitch->GetState()) << "script state " << c.scriptState;
        // The drawn atom has to follow the state, or the switch would report one picture and show
        // another.
        EXPECT_EQ(c.state, mpSwitch->GetAtom().GetIndex());
    }
}

} // namespace
