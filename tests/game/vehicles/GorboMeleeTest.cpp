// The mech's attack modes, selector and battery, and its melee control: mode
// cycling with nothing unlocked, the selector's choice, the battery frozen in
// cutscenes, one low-battery event per low spell, recharges and their count,
// the forced exit waiting for animations, the club that breaks, the release
// window, the swing turned into a throw, and an attack state kept while the
// heat beam burns.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/event/EventRegistry.h"
#include "game/player/CHudAvatarReader.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGorboWeaponSelector.h"
#include "tests/game/player/PlayingCutscene.h"
#include "tests/game/vehicles/GorboMechTest.h"
#include "tests/support/LogCapture.h"

namespace {

using Qorv::Vector3;

// A prop the mech holds, recording the damage it takes and the sounds played by then.
class MeleeClubProp : public CGameOidProp
{
public:
    explicit MeleeClubProp(const CParamBlockProp* block)
    {
        mpParamBlock = block;
        SetGameOidType(kTagProp);
        // Breaking a club deals it damage equal to its own health, so this is the 40 the club test
        // expects.
        mfHealth = 40.0f;
    }
    float mfDamage = 0.0f;
    int miDamageAction = -1;
    int miDamageType = -1;
    unsigned int muSoundsAtDamage = 0;

protected:
    // Records the hit without lowering health or calling the base, so the prop survives its own
    // breaking and can be inspected afterwards. The sound count taken here shows whether a sound
    // came before or after the damage.
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Vector3&, EInflictorType) override
    {
        mfDamage = amount;
        miDamageAction = action;
        miDamageType = type;
        muSoundsAtDamage = SoundManager::GetFireAndForgetCount();
    }
};

void meleeCountEvent(Qorv::Event&, void* count)
{
    // The pointer given at registration must be an int that outlives it; the tests count in a
    // local and unregister with the same pointer before returning.
    ++*static_cast<int*>(count);
}

class GorboMeleeTest : public QorvTest::GorboMechTest
{
protected:
    void SetUp() override
    {
        GorboMechTest::SetUp();
        mMech.mbDriven = true;
        // Against the maximum charge of 100 the warning begins at 25. The cost of 1 per second
        // makes an update of one second take exactly 1 off the charge.
        mParams.mfBatteryWarningThresholdRatio = 0.25f;
        mParams.mfBatteryCostPerSec = 1.0f;
    }
    void TearDown() override
    {
        // The mech must let go of its props before they are freed: first the carried one, then any
        // other reference to each prop. The base teardown comes last because it still works on the
        // mech.
        if (mMech.GetCarriedProp())
            mMech.SetCarriedProp(nullptr);
        for (const auto& prop : mProps)
            mMech.OnGameObjectDestroyed(prop.get());
        mProps.clear();
        GorboMechTest::TearDown();
    }
    MeleeClubProp& Carry()
    {
        // Props live until TearDown, so a test can read one that has been dropped, thrown or
        // broken. The returned reference survives later calls because the vector holds pointers.
        mProps.emplace_back(new MeleeClubProp(&mPropBlock));
        mMech.SetCarriedProp(mProps.back().get());
        return *mProps.back();
    }

    CParamBlockProp mPropBlock;
    std::vector<std::unique_ptr<MeleeClubProp>> mProps;
};

} // namespace

TEST_F(GorboMeleeTest, CyclingFallsBackToTheBelchWhenNothingIsAllowedAndNeverLandsOnBigButtOrGrab)
{
    void* change = Sound("ChangeWeapon");
    mParams.mpChangeWeaponSoundArch = change;
    // With nothing unlocked, neither direction finds an allowed mode, so both end on the belch and
    // each still plays the change sound.
    mMech._switchToNextAllowedAttackMode();
    EXPECT_EQ(CGameOidGorbo::kAttackBelch, mMech.GetGorboAttackMode());
    mMech._switchToPrevAllowedAttackMode();
    EXPECT_EQ(CGameOidGorbo::kAttackBelch, mMech.GetGorboAttackMode());
    EXPECT_EQ(2, Played(change)) << "the change sound plays anyway";
    // A refused mode returns false and plays nothing, which keeps the count at 2.
    EXPECT_FALSE(mMech._setGorboAttackMode(CGameOidGorbo::kAttackHeatBeam)) << "not unlocked";
    EXPECT_EQ(2, Played(change));

    Unlock(CInventoryManager::kUpgradeableHeatBeamEyes);
    Unlock(CInventoryManager::kUpgradeableWindbreak);
    // The ring now holds just the two unlocked modes, so the third step wraps from the wind
    // breaker to the heat beam. The belch was a fallback and is passed over.
    const CGameOidGorbo::EGorboAttackMode nexts[] = {CGameOidGorbo::kAttackHeatBeam,
                                                    CGameOidGorbo::kAttackWindBreaker,
                                                    CGameOidGorbo::kAttackHeatBeam};
    for (CGameOidGorbo::EGorboAttackMode expected : nexts)
    {
        mMech._switchToNextAllowedAttackMode();
        EXPECT_EQ(expected, mMech.GetGorboAttackMode());
    }
    mMech._switchToPrevAllowedAttackMode();
    EXPECT_EQ(CGameOidGorbo::kAttackWindBreaker, mMech.GetGorboAttackMode()) << "back past 0 to the top";
    EXPECT_STREQ("HUD_GORBO_WINDBREAKER", mMech.GetGorboAttackModeTagName());
    EXPECT_TRUE(mMech._setGorboAttackMode(CGameOidGorbo::kAttackWindBreaker));
    // Two fallback steps, three steps forward and one back make 6. Setting the mode already in use
    // succeeds without adding a seventh.
    EXPECT_EQ(6, Played(change)) << "setting the mode in use is silent";
    EXPECT_FALSE(CGameOidGorbo::IsAllowedAttackMode(CGameOidGorbo::kAttackBigButt));
    EXPECT_FALSE(CGameOidGorbo::IsAllowedAttackMode(CGameOidGorbo::kAttackGrab));
}

TEST_F(GorboMeleeTest, TheSelectorOpensOnTheModeInUseAndItsChoiceIsTakenWhenTheButtonIsLetGo)
{
    Unlock(CInventoryManager::kUpgradeableSpew);
    Unlock(CInventoryManager::kUpgradeableHeatBeamEyes);
    EXPECT_FALSE(mMech.IsWeaponSelectorActive()) << "no selector";
    mMech.Hold(ProtoControls::ACTION_GORBO_WEAPON_SELECT);
    // Opening belongs to the melee control and closing to WeaponSelectUpdate, and both must work
    // while no selector object exists.
    mMech.HandleMeleeLogic(kTick);
    EXPECT_EQ(1, mMech.GetSelectorOpen()) << "opened without a selector object";
    mMech.ReleaseAll();
    mMech.WeaponSelectUpdate(kTick);
    EXPECT_EQ(0, mMech.GetSelectorOpen());

    auto selector = std::make_unique<CGorboWeaponSelector>();
    ASSERT_EQ(selector.get(), CGorboWeaponSelector::spInstance);
    // The shared manager keeps a bare pointer to the fixture's mech, so it is set back to null
    // before the test ends.
    CSharedAvatarManager::Instance()->SetGorbo(&mMech);
    ASSERT_TRUE(mMech._setGorboAttackMode(CGameOidGorbo::kAttackHeatBeam));
    mMech.Hold(ProtoControls::ACTION_GORBO_WEAPON_SELECT);
    mMech.HandleMeleeLogic(kTick);
    EXPECT_TRUE(mMech.IsWeaponSelectorActive());
    // The selector's index and the attack mode share one numbering, so the two compare directly.
    EXPECT_EQ(CGameOidGorbo::kAttackHeatBeam, selector->GetCurrentIndex()) << "copied when it opens";

    // The choices are logged at debug level, so the level is lowered before the capture starts.
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    // Moving the selector does not change the mech's mode by itself; the choice is taken up in the
    // update that finds the buttons released.
    selector->SetCurrentIndex(CGameOidGorbo::kAttackWindBreaker);
    mMech.Hold(ProtoControls::ACTION_WEAPON_SELECT);
    mMech.WeaponSelectUpdate(kTick);
    EXPECT_TRUE(mMech.IsWeaponSelectorActive()) << "open while the select action holds";
    mMech.ReleaseAll();
    mMech.WeaponSelectUpdate(kTick);
    EXPECT_FALSE(mMech.IsWeaponSelectorActive());
    // The choice goes through the same unlock check as any other change, so a locked pick closes
    // the selector and leaves the heat beam in use.
    EXPECT_EQ(CGameOidGorbo::kAttackHeatBeam, mMech.GetGorboAttackMode()) << "the wind breaker is not unlocked";

    mMech.Hold(ProtoControls::ACTION_GORBO_WEAPON_SELECT);
    mMech.HandleMeleeLogic(kTick);
    selector->SetCurrentIndex(CGameOidGorbo::kAttackBelch);
    mMech.ReleaseAll();
    mMech.WeaponSelectUpdate(kTick);
    EXPECT_EQ(CGameOidGorbo::kAttackBelch, mMech.GetGorboAttackMode());
    const std::vector<std::string> lines = log.Texts(Qorv::Log::kDebug);
    // Both choices are logged, including the wind breaker that the mech then refused: the line
    // reports what was picked, not what was accepted.
    EXPECT_EQ((std::vector<std::string>{"GorboWeaponSelector: player 0 chose HUD_GORBO_WINDBREAKER",
                                        "GorboWeaponSelector: player 0 chose HUD_GORBO_BELCH"}),
              lines);
    CSharedAvatarManager::Instance()->SetGorbo(nullptr);
    selector.reset();
    EXPECT_EQ(nullptr, CGorboWeaponSelector::spInstance);
}

// The HUD names the attack mode the ring chose and sets the mech's weapon
// icon to it; no attack fills the weapon meter, and the health meter is the
// battery with the battery's warning and hidden ratios.
TEST_F(GorboMeleeTest, TheHudNamesTheAttackTheRingChose)
{
    Unlock(CInventoryManager::kUpgradeableSpew);
    Unlock(CInventoryManager::kUpgradeableHeatBeamEyes);
    auto selector = std::make_unique<CGorboWeaponSelector>();
    CSharedAvatarManager::Instance()->SetGorbo(&mMech);
    mParams.mfBatteryWarningThresholdRatio = 0.3f;
    mParams.mfBatteryHiddenThresholdRatio = 0.1f;
    // A charge of 40 out of 100 is the health fraction of 0.4 expected below; the two ratios reach
    // the readout unscaled.
    mMech.SetCharge(40.0f);
    struct SCase
    {
        CGameOidGorbo::EGorboAttackMode picked;
        const char* tag;
    } cases[] = {{CGameOidGorbo::kAttackHeatBeam, "HUD_GORBO_HEATBEAM"},
                 {CGameOidGorbo::kAttackBelch, "HUD_GORBO_BELCH"}};
    // Each pass opens the selector, picks and lets go, so the second case also shows the icon and
    // name following a change from one attack to another.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.tag);
        mMech.Hold(ProtoControls::ACTION_GORBO_WEAPON_SELECT);
        mMech.HandleMeleeLogic(kTick);
        selector->SetCurrentIndex(c.picked);
        mMech.ReleaseAll();
        mMech.WeaponSelectUpdate(kTick);
        // A fresh readout each pass keeps the values of the previous case from satisfying the
        // checks.
        SHudAvatarReadout read;
        ASSERT_TRUE(CHudAvatarReader::Instance()->ReadAvatar(0, CPlayer::kAvatarModeGorbo, read));
        EXPECT_EQ(static_cast<int>(c.picked), read.miWeapon) << "the icon's state";
        EXPECT_STREQ(c.tag, read.mpWeaponTag);
        EXPECT_EQ(-1, read.miAmmo);
        EXPECT_EQ(0.0f, read.mfWeaponValue);
        EXPECT_FLOAT_EQ(0.4f, read.mfHealthFraction);
        EXPECT_FLOAT_EQ(0.3f, read.mfHealthWarningRatio);
        EXPECT_FLOAT_EQ(0.1f, read.mfHealthHiddenRatio);
    }
    CSharedAvatarManager::Instance()->SetGorbo(nullptr);
}

TEST_F(GorboMeleeTest, TheBatteryDoesNotDrainInACutsceneAndWarnsOncePerLowSpell)
{
    int warnings = 0;
    const uint64_t id = mMech.MakeEventID(CGameOidGorbo::sBatteryLowWarningEvent);
    Qorv::RegisterForEvent(id, meleeCountEvent, &warnings);

    {
        // The cutscene lasts for this block, so the draining steps below run after it has ended.
        QorvTest::PlayingCutscene cutscene;
        ASSERT_TRUE(cutscene.IsPlaying());
        // A charge of 10 is already under the limit of 25, so a drain or a warning would show at
        // once if the cutscene did not hold them back.
        mMech.SetCharge(10.0f);
        EXPECT_FALSE(mMech._updateChargeState(1.0f));
        mMech._decreaseBattery(5.0f);
        EXPECT_FLOAT_EQ(10.0f, mMech.GetCharge()) << "neither per tick nor per attack";
        EXPECT_EQ(0, warnings) << "no warning in a cutscene";
    }

    // Exactly 25 already counts as low and gives the first warning. 20 and 24 belong to the same
    // spell and stay silent; 27 lies above the limit and ends it, so the next 24 warns again.
    const struct
    {
        float charge;
        int warnings;
    } steps[] = {{30.0f, 0}, {26.0f, 0}, {25.0f, 1}, {20.0f, 1}, {24.0f, 1}, {27.0f, 1}, {24.0f, 2}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.charge);
        // Set one higher because the update drains 1 in its second: 26 becomes the 25 under test.
        mMech.SetCharge(step.charge + 1.0f);
        EXPECT_FALSE(mMech._updateChargeState(1.0f));
        EXPECT_FLOAT_EQ(step.charge, mMech.GetCharge());
        EXPECT_EQ(step.warnings, warnings);
    }
    Qorv::UnregisterForEvent(id, meleeCountEvent, &warnings);

    // With a maximum of 0 the percentage must not come from a division, since 0 / 0 would give a
    // NaN and fail the comparison.
    mMech.SetMaxCharge(0.0f);
    mMech.SetCharge(0.0f);
    EXPECT_FLOAT_EQ(0.0f, mMech.GetBatteryAsPercent()) << "a maximum of 0";
}

TEST_F(GorboMeleeTest, AnEmptyBatteryWaitsForTheHatchAndAttackAnimationsWhileTheWarningPlaysOn)
{
    // This sound is persistent rather than fire-and-forget because the mech keeps an instance of
    // it, whose started state is checked below. The parameter is filled in before the sound is
    // initialised.
    mParams.mpLowBatteryWarningSound =
        mSounds.emplace_back(QorvTest::MakeSingleArchetype("LowBattery", SoundManager::kCategorySFX,
                                                           CSoundArchetype::kSoundTypePersistent))
            .get();
    mMech._initLowBatterySound();
    ASSERT_NE(nullptr, mMech.GetLowBatterySound());
    MeleeClubProp& crate = Carry();
    // Half a unit is less than the second's cost of 1, so the charge stops at 0 instead of going
    // to -0.5.
    mMech.SetCharge(0.5f);
    mMech.GetFlags().mbHatchPartialPlaying = true;
    EXPECT_FALSE(mMech._updateChargeState(1.0f));
    EXPECT_FLOAT_EQ(0.0f, mMech.GetCharge());
    EXPECT_TRUE(mMech.GetLowBatterySound()->IsStarted()) << "the warning plays on";
    mMech.GetFlags().mbHatchPartialPlaying = false;

    // No attack is really running here, so the melee control could drop the busy state; the active
    // heat beam is what keeps it.
    mMech.GetFlags().mbAttackBusy = true;
    mMech.GetFlags().mbHeatBeamActive = true;
    mMech.HandleMeleeLogic(kTick);
    EXPECT_TRUE(mMech.GetFlags().mbAttackBusy) << "the heat beam keeps the attack state";
    mMech.GetFlags().mbHeatBeamActive = false;

    // The forced exit looks at the attack animation's timer of 500 ms. The busy flag set above is
    // not cleared by the test and does not hold the exit back once the half second has passed.
    mMech.GetAttackAnimTimer().Start(500);
    EXPECT_FALSE(mMech._updateChargeState(kTick)) << "an attack animation runs";
    EXPECT_FALSE(mMech.GetFlags().mbExitStarted);
    Advance(0.5f);
    // True reports that the exit has begun. The same call marks the mech discharged and drops what
    // it carries.
    EXPECT_TRUE(mMech._updateChargeState(kTick));
    EXPECT_TRUE(mMech.GetFlags().mbExitStarted);
    EXPECT_TRUE(mMech.GetFlags().mbDischarged);
    EXPECT_FALSE(mMech.IsFullyCharged());
    EXPECT_EQ(nullptr, mMech.GetCarriedProp()) << "the prop is dropped";
    EXPECT_FALSE(mMech.GetFlags().mbCarrying);
    (void)crate;
}

TEST_F(GorboMeleeTest, ARechargeIsCountedOnlyWhenTimedAndNothingChargesAKnockedOutOrEMPStruckMech)
{
    void* done = Sound("DoneCharging");
    mParams.mpDoneChargingSoundRef = done;
    const auto recharges = CInventoryManager::InventoryItemSpec(CInventoryManager::kItemMechBatteryRecharges);
    mMech.SetCharge(10.0f);
    mMech.GetFlags().mbDischarged = true;
    // One call fills the battery from 10 with no earlier charging to time, so the mech is full
    // again but neither the recharge item nor the sound follows.
    mMech.AddCharge(500.0f, true);
    EXPECT_FLOAT_EQ(100.0f, mMech.GetCharge()) << "clamped";
    EXPECT_TRUE(mMech.IsFullyCharged());
    EXPECT_EQ(0u, CInventoryManager::Instance()->GetItemCount(recharges));
    EXPECT_EQ(0, Played(done));

    mMech.SetCharge(10.0f);
    mMech.GetFlags().mbDischarged = true;
    // The same refill spread over two calls with two seconds between them is counted: 10 + 30 + 80
    // is 120, clamped to 100, with one item and one sound.
    mMech.AddCharge(30.0f, false);
    Advance(2.0f);
    mMech.AddCharge(80.0f, true);
    EXPECT_TRUE(mMech.IsFullyCharged());
    EXPECT_EQ(1u, CInventoryManager::Instance()->GetItemCount(recharges));
    EXPECT_EQ(1, Played(done));

    // Each of the two blocks is tried alone, with the knock-out cleared before the EMP is set, so
    // neither can hide a failure of the other.
    mMech.SetCharge(10.0f);
    mMech.GetFlags().mbKnockedOut = true;
    mMech.AddCharge(50.0f, false);
    EXPECT_FLOAT_EQ(10.0f, mMech.GetCharge());
    mMech.GetFlags().mbKnockedOut = false;
    mMech.SetEMPEffect(CGameOidLocalAvatar::kEMPUntilCleared);
    mMech.AddCharge(50.0f, false);
    EXPECT_FLOAT_EQ(10.0f, mMech.GetCharge());
    mMech.SetEMPEffect(0.0f);
}

TEST_F(GorboMeleeTest, AClubWithOneUseBreaksOnItsFirstHitBeforeTheImpactSound)
{
    void* impact = Sound("ClubImpact");
    mParams.mpClubImpactSoundRef = impact;
    MeleeClubProp& club = Carry();
    // With one use left, this hit is the one that breaks the club.
    club.SetClubUsesLeft(1);
    mMech.GetFlags().mbClubSwing = true;
    mMech._triggerClubDamage();
    EXPECT_FLOAT_EQ(40.0f, club.mfDamage) << "its own health";
    EXPECT_EQ(5, club.miDamageAction);
    EXPECT_EQ(kDamageGorboClub, club.miDamageType);
    // No sound had played when the prop took its damage and one has played by the end of the call,
    // which fixes the order of the two.
    EXPECT_EQ(0u, club.muSoundsAtDamage) << "broken before the impact sound";
    EXPECT_EQ(1, Played(impact));
    EXPECT_EQ(nullptr, mMech.GetCarriedProp());
    EXPECT_FALSE(mMech.GetFlags().mbClubSwing);

    // Without a carried prop the hit only ends the swing.
    mMech.GetFlags().mbClubSwing = true;
    mMech._triggerClubDamage();
    EXPECT_FALSE(mMech.GetFlags().mbClubSwing);
    EXPECT_EQ(1, Played(impact));
}

TEST_F(GorboMeleeTest, ACarriedPropLetGoIsDroppedAfterTheReleaseLimitUnlessSwungIntoAThrow)
{
    mParams.mfThrowReleaseTimeLimit = 0.5f;
    mMech._initVehicleParts();
    int drops = 0;
    const uint64_t id = mMech.MakeEventID(CGameOidGorbo::sDroppedEvent);
    Qorv::RegisterForEvent(id, meleeCountEvent, &drops);

    mMech.GetFlags().mbCarryInputArmed = true;
    Carry();
    // A tick with ACTION_GORBO_NO_GRAB held is the letting go, and it opens the release window.
    mMech.Hold(ProtoControls::ACTION_GORBO_NO_GRAB);
    mMech.HandleMeleeLogic(kTick);
    mMech.ReleaseAll();
    Advance(0.4f);
    mMech.HandleMeleeLogic(kTick);
    EXPECT_NE(nullptr, mMech.GetCarriedProp()) << "the window is open";
    // 0.4 s is inside the limit of 0.5 s; another 0.2 s makes 0.6 s, and the next tick drops the
    // prop and sends the event.
    Advance(0.2f);
    mMech.HandleMeleeLogic(kTick);
    EXPECT_EQ(nullptr, mMech.GetCarriedProp());
    EXPECT_EQ(1, drops);

    Carry();
    mMech.Hold(ProtoControls::ACTION_GORBO_NO_GRAB);
    mMech.HandleMeleeLogic(kTick);
    mMech.ReleaseAll();
    // The swing comes 0.2 s into a new window and turns the release into a throw. The drop count
    // stays at 1, so a throw does not send the dropped event.
    Advance(0.2f);
    mMech.Hold(ProtoControls::ACTION_GORBO_MELEE_SWING);
    mMech.HandleMeleeLogic(kTick);
    EXPECT_TRUE(mMech.GetFlags().mbThrowing) << "a swing within the window throws";
    EXPECT_EQ(1, Traced("CGameOidGorbo::_doThrowAction"));
    EXPECT_EQ(1, drops);
    Qorv::UnregisterForEvent(id, meleeCountEvent, &drops);
}

TEST_F(GorboMeleeTest, AnInitialPropIsDroppedByTheFirstAttackPressWhichAttacksAtOnce)
{
    Unlock(CInventoryManager::kUpgradeableSpew);
    // Unarmed input stands for a prop the mech was given at the start. The first press is only
    // noted as pending, and the tick after the release acts on it.
    mMech.GetFlags().mbCarryInputArmed = false;
    Carry();
    mMech.Hold(ProtoControls::ACTION_GORBO_ATTACK);
    mMech.HandleMeleeLogic(kTick);
    EXPECT_TRUE(mMech.GetFlags().mbContextPending);
    mMech.ReleaseAll();
    Advance(0.1f);
    // One tick both drops the prop and starts the belch, so the press that cleared the hands is
    // not lost as an attack.
    mMech.HandleMeleeLogic(kTick);
    EXPECT_EQ(nullptr, mMech.GetCarriedProp());
    EXPECT_EQ(1, Traced("CGameOidGorbo::_doBelchAction")) << "and belches in the same tick";
    EXPECT_TRUE(mMech.GetFlags().mbBelchActive) << "started at once while standing";

    // Armed, an attack press while carrying does nothing.
    mMech._clearMeleeState();
    mMech.GetFlags().mbCarryInputArmed = true;
    Carry();
    mMech.Hold(ProtoControls::ACTION_GORBO_ATTACK);
    mMech.HandleMeleeLogic(kTick);
    EXPECT_FALSE(mMech.GetFlags().mbContextPending);
    EXPECT_NE(nullptr, mMech.GetCarriedProp());
}

TEST_F(GorboMeleeTest, LettingGoSoonAfterASwingThrowsFromTheSwingsPointOrFromTheStartPastTwoThirds)
{
    mParams.mfThrowReleaseTimeLimit = 0.5f;
    mMech._initVehicleParts();
    // Halfway through, the throw takes over at 0.5 and has the remaining 500 ms of its second to
    // run. At 0.8, past two thirds, too little would be left, so it starts at 0 and runs the full
    // 1000 ms.
    const struct
    {
        float swung; // of the one-second club swing
        float throwFrom;
        uint32_t throwMs;
    } cases[] = {{0.5f, 0.5f, 500}, {0.8f, 0.0f, 1000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.swung);
        mMech._clearMeleeState();
        mMech.GetFlags().mbCarryInputArmed = true;
        Carry();
        mMech.Hold(ProtoControls::ACTION_GORBO_ATTACK_SWING);
        mMech.HandleMeleeLogic(kTick);
        ASSERT_TRUE(mMech.GetFlags().mbClubSwing);
        // The timer and the figure's position are set by hand after the swing has begun, so that
        // the swing is at an exact fraction when the prop is let go.
        mMech.GetAttackAnimTimer().Start(1000); // the swing's animation
        mMech.mpAnimOb->RequestSubAnimBlend("grabclub_partial", 1.0f, 0.0f);
        mMech.mpAnimOb->SetAnimTimePercentage("grabclub_partial", c.swung);
        mMech.ReleaseAll();
        mMech.Hold(ProtoControls::ACTION_GORBO_NO_GRAB);
        mMech.HandleMeleeLogic(kTick);
        EXPECT_FALSE(mMech.GetFlags().mbClubSwing);
        EXPECT_TRUE(mMech.GetFlags().mbThrowing);
        // The looping test figure reads its start as its end.
        EXPECT_NEAR(c.throwFrom, std::fmod(mMech.mpAnimOb->GetAnimTimePercentage("grabthrow_partial"), 1.0f), 1e-4f);
        // The duration is in whole milliseconds, so a rounding difference of 1 is allowed.
        EXPECT_NEAR(static_cast<float>(c.throwMs), static_cast<float>(mMech.GetAttackAnimTimer().muDuration), 1.0f);
        EXPECT_EQ(nullptr, mMech.GetCarriedProp()) << "thrown at once";
        mMech.ReleaseAll();
    }
}
