// The game HUD's groups, its prompt manager and its arc target meter, on
// HUD objects made in code: the weapon meter's texts and sprite indices, the
// reticule's forms and meters, the prompts' counting, the arc's texture turn.
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include "framework/hud/CHudElement.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudText.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/windows/CTextWindow.h"
#include "game/hud/CHudPromptManager.h"
#include "game/hud/CHudTargetMeter.h"
#include "game/hud/CQexHudParams.h"
#include "game/hud/QEXHudGroups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using QEXHudGroups::CReticuleGroup;
using QEXHudGroups::WeaponMeterGroup;

// Narrows the atom's 16-bit string to a std::string so it can be compared with plain literals. A
// null string gives the same empty result as an empty one. The cast keeps only the low byte of
// each character, so it suits the digits used here but not wider text.
std::string groupsText(const CHudText& text)
{
    std::string out;
    for (const unsigned short* c = text.GetAtom().GetString(); c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

// A text that user-enabling shows and user-disabling hides.
void groupsArm(CHudText& text)
{
    text.UserEnable();
    text.AutoEnable();
}

class HudGroupsTest : public testing::Test
{
protected:
    // A derived fixture's SetUp replaces this one, so each of them calls HudGroupsTest::SetUp
    // first, before touching its HUD objects.
    void SetUp() override { QorvTest::StartGameOnce(); }
};

// ---- weapon meter ----

TEST_F(HudGroupsTest, TheWeaponMeterShowsAmmunitionAsTextAndChargeAsTheMeter)
{
    CQexHudParams params;
    // The params object is never handed to the group, yet the glide checked near the end of this
    // test depends on this time, so it has to stay alive for the whole test.
    params.mfWeaponMeterTimeToProgress = 0.5f;
    CHudMeter meter;
    CHudText name, ammo;
    groupsArm(name);
    groupsArm(ammo);
    WeaponMeterGroup group;
    group.mMeter.Set(&meter);
    group.mName.Set(&name);
    group.mAmmo.Set(&ammo);

    // An ammunition count of zero or more selects the text: 5 is padded to "05", while 123 below
    // is written whole. The meter is hidden in exchange, whatever the value argument says.
    group.Update(1, 0.0f, 5, nullptr, CPlayer::kAvatarModeZeth, WeaponMeterGroup::WEAPON_METER_NORMAL, false);
    EXPECT_EQ("05", groupsText(ammo));
    EXPECT_TRUE(ammo.IsEnabled());
    EXPECT_TRUE(name.IsEnabled());
    EXPECT_FALSE(meter.IsVisible());
    group.Update(1, 0.0f, 123, nullptr, CPlayer::kAvatarModeZeth, WeaponMeterGroup::WEAPON_METER_NORMAL, false);
    EXPECT_EQ("123", groupsText(ammo));

    struct Case
    {
        WeaponMeterGroup::EWeaponMeterType type;
        float value;
        unsigned index;
    };
    // The index depends on both type and value. A charge of 0.99 gives 7, but a charge of exactly
    // 1.0 gives 2, the same index as a normal meter at 0.2, so the comparison with full must be
    // exact.
    const Case cases[] = {{WeaponMeterGroup::WEAPON_METER_CHARGE, 0.99f, 7u},
                          {WeaponMeterGroup::WEAPON_METER_CHARGE, 1.0f, 2u},
                          {WeaponMeterGroup::WEAPON_METER_NORMAL, 0.2f, 2u}};
    for (const Case& c : cases)
    {
        // An ammunition count of -1 means there is none to show, so the meter replaces the text.
        group.Update(2, c.value, -1, nullptr, CPlayer::kAvatarModeUfo, c.type, true);
        EXPECT_EQ(c.index, meter.GetIndex()) << c.value;
        EXPECT_TRUE(meter.IsVisible());
        EXPECT_FALSE(ammo.IsEnabled());
    }

    // A new avatar mode snaps; the same weapon and mode glide and keep the name.
    group.Update(2, 0.4f, -1, nullptr, CPlayer::kAvatarModeGorbo, WeaponMeterGroup::WEAPON_METER_NORMAL, false);
    // Only the avatar mode changed here, from UFO to Gorbo, with weapon 2 kept. The progress is
    // already 0.4 although no time has been stepped, which is what tells a snap from a glide.
    EXPECT_FLOAT_EQ(0.4f, meter.GetMeterProgress());
    // The "9" is a marker. The update below also passes a null tag, which would clear the name if
    // the group wrote it again, so the marker survives only when the name is skipped for an
    // unchanged weapon and mode.
    name.SetTextNumeric("9");
    group.Update(2, 0.9f, -1, nullptr, CPlayer::kAvatarModeGorbo, WeaponMeterGroup::WEAPON_METER_NORMAL, false);
    EXPECT_TRUE(meter.IsMoving()) << "glides over the tuning's time";
    // The target is now 0.9, but nothing has advanced the meter since, so it still reports the
    // value the glide starts from.
    EXPECT_FLOAT_EQ(0.4f, meter.GetMeterProgress());
    EXPECT_EQ("9", groupsText(name)) << "the name is left alone";

    // A weapon of -1 means no weapon: meter, name and ammunition are all hidden.
    group.Update(-1, 0.0f, -1, nullptr, CPlayer::kAvatarModeZeth, WeaponMeterGroup::WEAPON_METER_NORMAL, false);
    EXPECT_FALSE(meter.IsVisible());
    EXPECT_FALSE(name.IsEnabled());
    EXPECT_FALSE(ammo.IsEnabled());
    EXPECT_EQ("", groupsText(name)) << "no tag clears the name";

    WeaponMeterGroup empty; // no meter: nothing happens, nothing breaks
    empty.mName.Set(&name);
    // Another marker: weapon 3 is new to this group and the tag is null, so a surviving "7" shows
    // that a missing meter stops the update before it reaches the name.
    name.SetTextNumeric("7");
    empty.Update(3, 0.5f, 4, nullptr, CPlayer::kAvatarModeZeth, WeaponMeterGroup::WEAPON_METER_NORMAL, false);
    EXPECT_EQ("7", groupsText(name));
}

// ---- reticule ----

class HudReticuleTest : public HudGroupsTest
{
protected:
    void SetUp() override
    {
        HudGroupsTest::SetUp();
        // The two speeds differ in size and sign, so the rotation sums below reveal which one an
        // update used.
        mParams.mfTargetRetBackgrndRotSpd = 2.0f; // radians per second
        mParams.mfBrainBattleRetBackgrndRotSpd = -1.0f;
        for (int mode = 0; mode < CReticuleGroup::kNumModes; ++mode)
        {
            mGroup.maReticules[mode].Set(&maReticules[mode]);
            mGroup.maBackgrounds[mode].Set(&maBackgrounds[mode]);
        }
        mGroup.mHealthMeter.Set(&mHealth);
        mGroup.mBrainMeter.Set(&mBrain);
    }
    // Members are destroyed in reverse order, so the group declared last goes first, while the
    // sprites and meters it was given still exist.
    CQexHudParams mParams;
    CHudSprite maReticules[CReticuleGroup::kNumModes];
    CHudSprite maBackgrounds[CReticuleGroup::kNumModes];
    CHudTargetMeter mHealth, mBrain;
    CReticuleGroup mGroup;
};

TEST_F(HudReticuleTest, NormalModeShowsTheMetersOfKnownFractionsAndTurnsItsBackground)
{
    // A fraction of -1 marks an unknown value and hides that meter alone. The background needs at
    // least one known fraction, and it turns by 0.5 s * 2 rad/s = 1.0.
    mGroup.Update(0.5f, true, CReticuleGroup::RETICULE_NORMAL, -1.0f, 0.5f);
    EXPECT_FALSE(mHealth.IsVisible());
    EXPECT_TRUE(mBrain.IsVisible());
    EXPECT_FLOAT_EQ(0.5f, mBrain.GetFill());
    EXPECT_TRUE(maBackgrounds[CReticuleGroup::RETICULE_NORMAL].IsVisible());
    EXPECT_FLOAT_EQ(1.0f, mGroup.GetBackgroundRotation());
    mGroup.Update(0.5f, true, CReticuleGroup::RETICULE_NORMAL, -1.0f, -1.0f);
    EXPECT_FALSE(maBackgrounds[CReticuleGroup::RETICULE_NORMAL].IsVisible()) << "no meter, no background";
    // The rotation is held, not reset, while the background is hidden: another half second passed
    // and it is still 1.0.
    EXPECT_FLOAT_EQ(1.0f, mGroup.GetBackgroundRotation());

    // The brain battle turns the same rotation its own way; it is never wrapped.
    mGroup.Update(0.5f, true, CReticuleGroup::RETICULE_NORMAL, 0.2f, -1.0f);
    // The update before this one brought the rotation to 1.0 + 0.5 * 2 = 2.0, and this one adds
    // 0.25 * -1, giving 1.75. Both fractions are known here, so the meters are hidden because of
    // the mode alone.
    mGroup.Update(0.25f, true, CReticuleGroup::RETICULE_BRAIN_BATTLE, 0.3f, 0.3f);
    EXPECT_FALSE(mHealth.IsVisible()) << "leaving normal mode hides both meters";
    EXPECT_FALSE(maReticules[CReticuleGroup::RETICULE_NORMAL].IsVisible());
    EXPECT_TRUE(maReticules[CReticuleGroup::RETICULE_BRAIN_BATTLE].IsVisible());
    EXPECT_FLOAT_EQ(1.75f, mGroup.GetBackgroundRotation());
    // Four frames of 2 s at 2 rad/s add 16 to 1.75. The sum of 17.75 is well past a full turn, so
    // wrapping at any point would show.
    for (int frame = 0; frame < 4; ++frame)
        mGroup.Update(2.0f, true, CReticuleGroup::RETICULE_NORMAL, 1.0f, -1.0f);
    EXPECT_FLOAT_EQ(17.75f, mGroup.GetBackgroundRotation());
    // The sprite must carry the same unwrapped angle as the group. Both sides are converted to
    // degrees, so the tolerance is a hundredth of a degree.
    EXPECT_NEAR(17.75f * 57.29578f, maBackgrounds[CReticuleGroup::RETICULE_NORMAL].GetAtom().GetRotation() * 57.29578f,
                1e-2f);
}

TEST_F(HudReticuleTest, DisablingHidesEverythingOnceAndEnablingShowsTheCurrentForm)
{
    mGroup.Update(0.0f, true, CReticuleGroup::RETICULE_NORMAL, 0.5f, 0.5f);
    mGroup.Enable(false);
    for (int mode = 0; mode < CReticuleGroup::kNumModes; ++mode)
    {
        EXPECT_FALSE(maReticules[mode].IsVisible());
        EXPECT_FALSE(maBackgrounds[mode].IsVisible());
    }
    EXPECT_FALSE(mHealth.IsVisible());
    EXPECT_FALSE(mBrain.IsVisible());
    // Shown behind the group's back, so that a second disable that hid everything again would be
    // noticed.
    maReticules[CReticuleGroup::RETICULE_NORMAL].SetVisible(true);
    mGroup.Enable(false);
    EXPECT_TRUE(maReticules[CReticuleGroup::RETICULE_NORMAL].IsVisible()) << "a second disable changes nothing";
    // The form is still recorded while the group is disabled, which is why enabling below shows
    // the off-screen sprites without another update.
    mGroup.Update(0.0f, true, CReticuleGroup::RETICULE_OFF_SCREEN, 0.5f, 0.5f);
    EXPECT_FALSE(maReticules[CReticuleGroup::RETICULE_OFF_SCREEN].IsVisible()) << "disabled: no form shows";
    mGroup.Enable(true);
    EXPECT_TRUE(maReticules[CReticuleGroup::RETICULE_OFF_SCREEN].IsVisible());
    EXPECT_TRUE(maBackgrounds[CReticuleGroup::RETICULE_OFF_SCREEN].IsVisible());

    // Each slot is left unset, so update, disable and enable must all cope with absent sprites and
    // meters.
    CReticuleGroup bare; // no objects at all
    bare.Update(0.1f, true, CReticuleGroup::RETICULE_BRAIN_BATTLE, 0.5f, 0.5f);
    bare.Enable(false);
    bare.Enable(true);
}

// ---- target meter ----

class HudTargetMeterTest : public HudGroupsTest
{
protected:
    void SetUp() override
    {
        HudGroupsTest::SetUp();
        mMeter.SetHudElement(&mElement);
        // Init returns 0 on success. A fatal assertion in SetUp keeps the test body from running,
        // so the tests can use the bar without checking it again.
        ASSERT_EQ(0u, mMeter.Init());
        ASSERT_TRUE(mMeter.IsBarAttached());
        Qorv::Sprite& bar = *mMeter.GetBar().GetSprite();
        // Width and height differ, so a turn that mixed up the two axes would give other corners
        // than those expected.
        bar.SetSourceTopLeft(0.0f, 0.0f);
        bar.SetSourceBottomRight(32.0f, 16.0f);
    }
    void Corners(float& tlu, float& tlv, float& bru, float& brv)
    {
        mMeter.GetBar().GetSprite()->GetSourceTopLeft(tlu, tlv);
        mMeter.GetBar().GetSprite()->GetSourceBottomRight(bru, brv);
    }
    CHudElement mElement;
    CHudTargetMeter mMeter;
};

// The texture turns about (0, h) of its source: not at all when full, a
// quarter turn back when empty.
TEST_F(HudTargetMeterTest, TheArcTurnsTheBarsTextureAboutItsBottomLeft)
{
    float tlu, tlv, bru, brv;
    mMeter.SetMeterPercent(1.0f);
    mMeter.PerFrameUpdate(0.0f);
    Corners(tlu, tlv, bru, brv);
    EXPECT_FLOAT_EQ(0.0f, tlu);
    EXPECT_FLOAT_EQ(0.0f, tlv);
    EXPECT_FLOAT_EQ(32.0f, bru);
    EXPECT_FLOAT_EQ(16.0f, brv);

    // A quarter turn about (0, 16) takes an offset (x, y) to (y, -x). The top left (0, 0) has
    // offset (0, -16), which becomes (-16, 0) and lands on (-16, 16). The bottom right (32, 16)
    // has offset (32, 0), which becomes (0, -32) and lands on (0, -16).
    mMeter.SetMeterPercent(0.0f);
    mMeter.PerFrameUpdate(0.0f);
    Corners(tlu, tlv, bru, brv);
    // The turned corners come from rotation arithmetic that may leave a tiny remainder where zero
    // is expected, so they are compared with an absolute tolerance.
    EXPECT_NEAR(-16.0f, tlu, 1e-4f);
    EXPECT_NEAR(16.0f, tlv, 1e-4f);
    EXPECT_NEAR(0.0f, bru, 1e-4f);
    EXPECT_NEAR(-16.0f, brv, 1e-4f);
    EXPECT_FLOAT_EQ(0.0f, mMeter.GetLastDrawnFill());
}

TEST_F(HudTargetMeterTest, InverseFillShowsTheRestAndAVisibilityChangeRedraws)
{
    CHudTargetMeter inverse;
    QorvTest::SetPropertyTexts("CHudTargetMeter", &inverse, {{"Inverse Fill (full is empty)", "1"}});
    // The inversion is applied to the fill itself, 1 - 0.25 = 0.75, and can be read without Init
    // or a drawn frame.
    inverse.SetMeterPercent(0.25f);
    EXPECT_FLOAT_EQ(0.75f, inverse.GetFill());

    mMeter.SetMeterPercent(0.5f);
    mMeter.PerFrameUpdate(0.0f);
    EXPECT_FLOAT_EQ(0.5f, mMeter.GetLastDrawnFill());
    mMeter.SetVisible(false);
    mMeter.SetVisible(true);
    // Hiding and showing resets the last drawn fill to 0 while the fill stays 0.5. The mismatch
    // makes the next frame update draw again.
    EXPECT_FLOAT_EQ(0.0f, mMeter.GetLastDrawnFill()) << "forced to draw again";
    mMeter.PerFrameUpdate(0.0f);
    EXPECT_FLOAT_EQ(0.5f, mMeter.GetLastDrawnFill());
    mMeter.SetVisible(true);
    EXPECT_FLOAT_EQ(0.5f, mMeter.GetLastDrawnFill()) << "no change, no redraw";
}

// A fraction outside 0..1 (a zombie healed past its maximum) would turn the
// texture past the bar's image onto the bank's others: the fill stays full or empty.
TEST_F(HudTargetMeterTest, AFractionOutsideTheMeterShowsItFullOrEmpty)
{
    // NaN has its own case because every ordered comparison with it is false, so a clamp passes it
    // through or not depending on how its tests are written. Here it must end up empty.
    const struct
    {
        float fraction;
        float fill;
    } cases[] = {{1.6f, 1.0f}, {-0.3f, 0.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases)
    {
        mMeter.SetMeterPercent(c.fraction);
        EXPECT_FLOAT_EQ(c.fill, mMeter.GetFill()) << c.fraction;
    }
    float tlu, tlv, bru, brv;
    mMeter.SetMeterPercent(1.6f);
    mMeter.PerFrameUpdate(0.0f);
    Corners(tlu, tlv, bru, brv);
    EXPECT_FLOAT_EQ(0.0f, tlu);
    EXPECT_FLOAT_EQ(16.0f, brv) << "unturned, as when full";
}

// ---- prompt manager ----

class HudPromptTest : public HudGroupsTest
{
protected:
    void SetUp() override
    {
        HudGroupsTest::SetUp();
        // Names and texts are paired by index, and the same names are repeated in the manager's
        // properties below, so a change to one list must be made in all of them.
        const char* names[] = {"PromptTestLeft", "PromptTestLeftIcon", "PromptTestRight", "PromptTestRightIcon"};
        CHudText* texts[] = {&mLeft, &mLeftIcon, &mRight, &mRightIcon};
        for (int i = 0; i < 4; ++i)
        {
            texts[i]->SetName(names[i]);
            groupsArm(*texts[i]);
            ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(texts[i]));
        }
        mSkip.SetName("PromptTestSkip");
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&mSkip));
        // The manager is created after its texts and window are registered, and Init runs only
        // once the property names are set, since those names are how it is told which objects to
        // use.
        mpPrompts = new CHudPromptManager();
        QorvTest::SetPropertyTexts("CHudPromptManager", mpPrompts,
                                   {{"Left: Prompt CHudText Name", "PromptTestLeft"},
                                    {"Left: Icon CHudText Name", "PromptTestLeftIcon"},
                                    {"Right: Hint CHudText Name", "PromptTestRight"},
                                    {"Right: Icon CHudText Name", "PromptTestRightIcon"},
                                    {"Skip CTextWindow Name", "PromptTestSkip"}});
        ASSERT_EQ(0u, mpPrompts->Init());
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped at a failed assertion. The pointer is then still
        // null and the delete does nothing.
        delete mpPrompts;
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        // The objects are members of the fixture, so they must leave the registry before they are
        // destroyed or it would keep dangling pointers.
        for (CNamedObject* object : {static_cast<CNamedObject*>(&mLeft), static_cast<CNamedObject*>(&mLeftIcon),
                                     static_cast<CNamedObject*>(&mRight), static_cast<CNamedObject*>(&mRightIcon),
                                     static_cast<CNamedObject*>(&mSkip)})
            CObjectRegistry::spCurrentManager->RemoveObject(object);
    }
    CHudText mLeft, mLeftIcon, mRight, mRightIcon;
    CTextWindow mSkip;
    CHudPromptManager* mpPrompts = nullptr;
};

TEST_F(HudPromptTest, OneLeftPromptShowsAtATimeAndOnlyItsOwnHideHidesIt)
{
    EXPECT_EQ(mpPrompts, CHudPromptManager::Instance());
    EXPECT_FALSE(mLeft.IsEnabled()) << "the texts start hidden";
    mpPrompts->DisplayPrompt(CHudPromptManager::kPromptGorboEntry);
    // Shown twice on purpose: the single hide below is enough to remove it, so left prompts are
    // not counted the way skip requests are.
    mpPrompts->DisplayPrompt(CHudPromptManager::kPromptGorboEntry);
    EXPECT_EQ(CHudPromptManager::kPromptGorboEntry, mpPrompts->GetCurrentPrompt());
    EXPECT_TRUE(mLeft.IsEnabled());
    EXPECT_TRUE(mLeftIcon.IsEnabled());
    mpPrompts->HidePrompt(CHudPromptManager::kPromptUFODisabled);
    EXPECT_TRUE(mLeft.IsEnabled()) << "another prompt's hide leaves it";
    mpPrompts->HidePrompt(CHudPromptManager::kPromptGorboEntry);
    EXPECT_FALSE(mLeft.IsEnabled());
    // kNumPrompts, one past the last real prompt, stands for no prompt.
    EXPECT_EQ(CHudPromptManager::kNumPrompts, mpPrompts->GetCurrentPrompt());

    // The right side follows the same rule: hiding a different prompt leaves the shown one alone.
    mpPrompts->DisplayRightPrompt(CHudPromptManager::kRightPromptBrainBattle);
    mpPrompts->HideRightPrompt(CHudPromptManager::kRightPromptExitGorbo);
    EXPECT_TRUE(mRight.IsEnabled());
    mpPrompts->HideRightPrompt(CHudPromptManager::kRightPromptBrainBattle);
    EXPECT_FALSE(mRightIcon.IsEnabled());
}

// Requests are counted: the last release hides the window; a release without
// requests changes nothing; the count stops at its 15-bit top.
TEST_F(HudPromptTest, TheSkipPromptStaysUntilItsLastRequestIsReleased)
{
    // Releasing at a count of zero must leave it at zero. An unsigned count that went below would
    // become huge and hold the window open.
    mpPrompts->HideSkipPrompt();
    EXPECT_EQ(0u, mpPrompts->GetSkipRequestCount());
    mpPrompts->DisplaySkipPrompt();
    mpPrompts->DisplaySkipPrompt();
    EXPECT_TRUE(mSkip.IsShown());
    mpPrompts->HideSkipPrompt();
    EXPECT_TRUE(mSkip.IsShown()) << "one request is left";
    EXPECT_TRUE(mpPrompts->IsSkipPromptShown());
    mpPrompts->HideSkipPrompt();
    EXPECT_FALSE(mpPrompts->IsSkipPromptShown());

    // Three requests more than the count can hold, so the last three find it already at its top.
    for (unsigned int i = 0; i < CHudPromptManager::kMaxSkipRequests + 3; ++i)
        mpPrompts->DisplaySkipPrompt();
    EXPECT_EQ(CHudPromptManager::kMaxSkipRequests, mpPrompts->GetSkipRequestCount());
    EXPECT_TRUE(mpPrompts->IsSkipPromptShown()) << "the count does not wrap into the shown bit";
    // The requests beyond the top were dropped, not remembered, so exactly kMaxSkipRequests
    // releases bring the count to zero and hide the prompt.
    for (unsigned int i = 0; i < CHudPromptManager::kMaxSkipRequests; ++i)
        mpPrompts->HideSkipPrompt();
    EXPECT_FALSE(mpPrompts->IsSkipPromptShown());
}

} // namespace
