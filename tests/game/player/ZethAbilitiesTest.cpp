// The psychokinesis contests: which human or prop each power's rule accepts
// (resistance, the power already running, carrying), what makes a target, and
// what a won or lost contest does: extraction, transmogrification, hypnosis
// and the body snatch's transition into the human.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system/CallTrace.h"
#include "game/ai/CHypnosisBehaviors.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Distraction.h"
#include "game/pickups/CAmmoManager.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/game/player/ZethContestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using QorvTest::ContestHuman;
using QorvTest::ZethContestTest;
using Zeth = CGameOidZeth;

class ZethAbilitiesTest : public ZethContestTest
{
protected:
    void SetUp() override
    {
        ZethContestTest::SetUp();
        Unlock({CInventoryManager::kUpgradeablePKCarry, CInventoryManager::kUpgradeablePKHypno,
                CInventoryManager::kUpgradeablePKBodySnatch, CInventoryManager::kUpgradeablePKTransmog});
        // Hypnosis installs the level's behaviour: a daze at every level.
        for (CParamBlockBehavior*& level : mHypnosis.mapLevels)
            level = &mDaze;
    }
    CParamBlockBehavior_Distraction mDaze;
    CHypnosisBehaviors mHypnosis;
    CParamBlockAIHuman mOwnTuning; // a human's own, beside the fixture's
    // Which of the four contest rules accept: hypnotise, body snatch, transmogrify, extract.
    std::string Rules(CGameOidProp* alive, CGameOidProp* dead) const
    {
        std::string out;
        out += mpZeth->_canHypnotiseTarget(alive) ? 'H' : '-';
        out += mpZeth->_canBodySnatchTarget(alive) ? 'B' : '-';
        out += mpZeth->_canPKTransmogrifyTarget(alive) ? 'T' : '-';
        out += mpZeth->_canPKExtractTarget(dead) ? 'E' : '-';
        return out;
    }
    ContestHuman* DeadHuman(const char* name)
    {
        ContestHuman* human = MakeHuman(name, Qorv::Vector3(2.0f, 0.0f, 3.0f));
        human->Die(kInflictorNone);
        return human;
    }
};

// A contest needs the brain particles to come back slower than 0.1 s: at
// exactly 0.1 every contest refuses the human, while carrying still takes it.
TEST_F(ZethAbilitiesTest, AResistanceOfExactlyATenthRefusesEveryContestButNotTheCarry)
{
    ContestHuman* alive = MakeHuman("Alive");
    ContestHuman* dead = DeadHuman("Dead");
    struct SCase
    {
        float regen;
        const char* rules;
    };
    const SCase cases[] = {{0.1f, "----"}, {0.11f, "HBTE"}, {0.0f, "----"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.regen);
        mHumanBlock.mafBrainBattleRegenRate[0] = c.regen;
        EXPECT_EQ(c.rules, Rules(alive, dead));
        EXPECT_TRUE(mpZeth->_canPKCarryTarget(alive));
        EXPECT_TRUE(mpZeth->_canPKTarget(alive)) << "the carry still makes it a target";
    }
    // The level of the brain-battle upgrade picks the rate.
    CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeablePKBrainBattle, 0, 2, false);
    mHumanBlock.mafBrainBattleRegenRate[2] = 0.1f;
    mHumanBlock.mafBrainBattleRegenRate[0] = 5.0f;
    EXPECT_EQ("----", Rules(alive, dead));
}

// The snatch and hypnosis entries of the menu follow the human's tuning: a
// block without "Allow Bodysnatch" offers no body snatch, one without
// "Allow Hypnotize" no hypnosis, and the default block neither.
TEST_F(ZethAbilitiesTest, TheHumansTuningDecidesWhetherTheMenuOffersTheSnatchAndHypnosis)
{
    ContestHuman* alive = MakeHuman("Alive");
    ContestHuman* dead = DeadHuman("Dead");
    alive->SetAIParameterBlock(&mOwnTuning);
    struct SCase
    {
        bool bodysnatch;
        bool hypnotize;
        const char* rules;
    };
    const SCase cases[] = {{true, true, "HBTE"}, {false, true, "H-TE"}, {true, false, "-BTE"}, {false, false, "--TE"}};
    for (const SCase& c : cases)
    {
        mOwnTuning.mbAllowBodysnatch = c.bodysnatch;
        mOwnTuning.mbAllowHypnotize = c.hypnotize;
        EXPECT_EQ(c.rules, Rules(alive, dead)) << c.bodysnatch << c.hypnotize;
    }
    mOwnTuning.mbAllowBodysnatch = false;
    mpZeth->Hold(alive, Zeth::kPKAbilityTarget);
    EXPECT_FALSE(mpZeth->CanBodySnatchTarget());
}

// Each contest rule refuses while another contest runs and accepts in its own
// mode, in target and carry mode and outside psychokinesis.
TEST_F(ZethAbilitiesTest, EachContestRuleRefusesWhileAnotherContestRuns)
{
    ContestHuman* alive = MakeHuman("Alive");
    ContestHuman* dead = DeadHuman("Dead");
    struct SCase
    {
        const char* what;
        int ability; // -1: outside psychokinesis
        const char* rules;
    };
    const SCase cases[] = {
        {"outside psychokinesis", Zeth::kPKAbilityNone, "HBTE"},
        {"target mode", Zeth::kPKAbilityTarget, "HBTE"},
        {"carry mode", Zeth::kPKAbilityCarry, "HBTE"},
        {"extracting (HUD mode 5)", Zeth::kPKAbilityExtract, "---E"},
        {"transmogrifying", Zeth::kPKAbilityTransmogrify, "--T-"},
        {"hypnotising", Zeth::kPKAbilityHypnotize, "H---"},
        {"snatching", Zeth::kPKAbilityBodySnatch, "-B--"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.ability == Zeth::kPKAbilityNone)
            mpZeth->ClearPKMode(true);
        else
            mpZeth->Hold(alive, c.ability);
        EXPECT_EQ(c.rules, Rules(alive, dead));
    }
    mpZeth->ClearPKMode(true);

    // The snatch refuses a carried human and any human while the alien wears one.
    alive->SetCarried(true);
    EXPECT_TRUE(mpZeth->_canHypnotiseTarget(alive)) << "hypnosis still takes a carried human";
    EXPECT_FALSE(mpZeth->_canBodySnatchTarget(alive));
    alive->SetCarried(false);
    mpZeth->FlagsB().mbInBodySnatch = true;
    EXPECT_FALSE(mpZeth->_canBodySnatchTarget(alive));
    mpZeth->FlagsB().mbInBodySnatch = false;
    // Hypnosis does not take a hypnotised human twice; a locked power takes nobody.
    alive->Hypnotize(0);
    EXPECT_FALSE(mpZeth->_canHypnotiseTarget(alive));
    CInventoryManager::Instance()->SetUpgradeableUnlockState(CInventoryManager::kUpgradeablePKBodySnatch, false, false);
    EXPECT_FALSE(mpZeth->_canBodySnatchTarget(alive));
}

// Extraction alone never makes a target: a dead human no other power takes is
// refused; a prop that is no human is refused by the human powers.
TEST_F(ZethAbilitiesTest, APropOnlyTheExtractRuleAcceptsIsNoTarget)
{
    ContestHuman* dead = DeadHuman("Dead");
    CInventoryManager::Instance()->SetUpgradeableUnlockState(CInventoryManager::kUpgradeablePKTransmog, false, false);
    CInventoryManager::Instance()->SetUpgradeableUnlockState(CInventoryManager::kUpgradeablePKCarry, false, false);
    ASSERT_TRUE(mpZeth->_canPKExtractTarget(dead));
    EXPECT_FALSE(mpZeth->_canPKTarget(dead));

    // A live human is a target for hypnosis alone.
    ContestHuman* alive = MakeHuman("Alive");
    CInventoryManager::Instance()->SetUpgradeableUnlockState(CInventoryManager::kUpgradeablePKBodySnatch, false, false);
    EXPECT_TRUE(mpZeth->_canPKTarget(alive));
    alive->SetGameOidType(CGameOid::kTagProp);
    EXPECT_FALSE(mpZeth->_canHypnotiseTarget(alive)) << "no human by its tag";
    EXPECT_FALSE(mpZeth->_canPKTarget(alive));

    // The menu's questions need a target.
    EXPECT_FALSE(mpZeth->CanHypnotiseTarget());
    EXPECT_FALSE(mpZeth->CanBodySnatchTarget());
    EXPECT_FALSE(mpZeth->CanPKTransmogrifyTarget());
    alive->SetGameOidType(CGameOid::kTagAIHuman);
    mpZeth->Hold(alive, Zeth::kPKAbilityTarget);
    EXPECT_TRUE(mpZeth->CanHypnotiseTarget());
    EXPECT_FALSE(mpZeth->CanBodySnatchTarget());
}

// The contest runs each tick until it is decided; a won extraction takes the
// brain out, ends psychokinesis and starts the action lockout. A rule that
// fails mid-contest ends the mode and the battle does not run.
TEST_F(ZethAbilitiesTest, AWonExtractionTakesTheBrainAndAFailedRuleEndsTheContest)
{
    ContestHuman* dead = DeadHuman("Dead");
    mpZeth->Hold(dead, Zeth::kPKAbilityExtract);
    mpZeth->SetContestOutcomeForTest(Zeth::kContestUndecided);
    EXPECT_TRUE(Step()) << "the battle ran";
    EXPECT_EQ(Zeth::kModePKExtract, mpZeth->GetZethMode());
    mpZeth->SetContestOutcomeForTest(Zeth::kContestLost);
    EXPECT_TRUE(Step());
    EXPECT_EQ(Zeth::kModePKExtract, mpZeth->GetZethMode()) << "an extraction has no loss";

    mpZeth->SetContestOutcomeForTest(Zeth::kContestWon);
    EXPECT_TRUE(Step());
    EXPECT_TRUE(dead->HasBrainBeenExtracted());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
    EXPECT_EQ(nullptr, mpZeth->GetPKTarget());
    EXPECT_TRUE(mpZeth->GetActionLockoutTimer().IsRunning());

    // Its brain is gone: a second extraction's rule fails at once.
    mpZeth->Hold(dead, Zeth::kPKAbilityExtract);
    EXPECT_FALSE(Step());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
}

// A complete transmogrification kills the prop by the player and ends the
// mode with the lockout; an ejection count of 0 throws nothing out.
TEST_F(ZethAbilitiesTest, ACompleteTransmogrificationKillsThePropAndAZeroEjectionStillEndsTheMode)
{
    std::unique_ptr<CAmmoManager> ammo(new CAmmoManager());
    ASSERT_EQ(ammo.get(), CAmmoManager::Instance());
    ContestHuman* prop = MakeHuman("MogBarrel");
    prop->SetGameOidType(CGameOid::kTagProp);
    mHumanBlock.miAmmoEjectionType = CAmmoManager::kEjectLight;
    mpZeth->Hold(prop, Zeth::kPKAbilityTransmogrify);
    prop->InitPKTransmogrify();
    mpZeth->SetContestOutcomeForTest(Zeth::kContestUndecided);
    EXPECT_TRUE(Step());
    EXPECT_TRUE(prop->IsTransmogrifyRunning());

    mpZeth->SetContestOutcomeForTest(Zeth::kContestWon);
    EXPECT_TRUE(Step());
    EXPECT_TRUE(prop->IsDead());
    EXPECT_EQ(kDamageMindBullets, prop->GetLastDamageType());
    EXPECT_EQ(static_cast<EInflictorType>(mpZeth->GetPlayerId()), prop->GetThrower());
    EXPECT_FALSE(prop->IsTransmogrifyRunning());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
    EXPECT_TRUE(mpZeth->GetActionLockoutTimer().IsRunning());
    EXPECT_EQ(0u, ammo->GetLivePickups().GetCount());
    ammo.reset();

    // Without an ammunition manager nothing is thrown either.
    ContestHuman* other = MakeHuman("Other", Qorv::Vector3(1.0f, 0.0f, 3.0f));
    mpZeth->Hold(other, Zeth::kPKAbilityTransmogrify);
    EXPECT_TRUE(Step());
    EXPECT_TRUE(other->IsDead());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
}

// A won hypnosis hypnotises the human at the power's level (logged), ends the
// mode and starts the success freeze; a lost one tells the human, ends the
// mode and knocks the alien down.
TEST_F(ZethAbilitiesTest, AWonHypnosisHypnotisesAtThePowersLevelAndALostOneKnocksTheAlienDown)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    ContestHuman* human = MakeHuman("Dummy1");
    mpZeth->Hold(human, Zeth::kPKAbilityHypnotize);
    mpZeth->SetContestOutcomeForTest(Zeth::kContestWon);
    EXPECT_TRUE(Step());
    EXPECT_EQ(0, human->GetHypnosisLevel());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
    EXPECT_TRUE(mpZeth->GetPKFreezeTimer().IsRunning());
    EXPECT_EQ(500u, mpZeth->GetPKFreezeTimer().GetDuration());
    const std::vector<std::string> lines = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "AIHuman: Dummy1 hypnotised, level 0"));

    ContestHuman* strong = MakeHuman("Strong", Qorv::Vector3(1.0f, 0.0f, 3.0f));
    CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeablePKHypno, 0, 2, false);
    mpZeth->Hold(strong, Zeth::kPKAbilityHypnotize);
    Step();
    EXPECT_EQ(2, strong->GetHypnosisLevel());

    ContestHuman* winner = MakeHuman("Winner", Qorv::Vector3(2.0f, 0.0f, 3.0f));
    mpZeth->Hold(winner, Zeth::kPKAbilityHypnotize);
    mpZeth->SetContestOutcomeForTest(Zeth::kContestLost);
    Qorv::CallTrace::Enable(true);
    EXPECT_TRUE(Step());
    const std::vector<std::string> steps = QorvTest::TraceSteps();
    EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), "CGameOidAIHuman::WonBrainBattle"));
    EXPECT_FALSE(winner->IsHypnotized());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
    EXPECT_TRUE(mpZeth->GetFlagsB().mbKnockedDown);
}

// The won snatch's first tick starts the transition: the weapon is put away
// and remembered, the success freeze starts. At 0.3 of the duration the human
// fights back, once; past the duration the alien wears it and psychokinesis
// ends without putting the weapon back.
TEST_F(ZethAbilitiesTest, TheWonSnatchRunsTheTransitionAndTakesTheHumanOver)
{
    Unlock({CInventoryManager::kUpgradeableZapper});
    ASSERT_EQ(Zeth::kWeaponZapper, mpZeth->GetCurrentWeaponIndex());
    ContestHuman* human = MakeHuman("Dummy1");
    mpZeth->Hold(human, Zeth::kPKAbilityBodySnatch);
    mpZeth->SetContestOutcomeForTest(Zeth::kContestWon);
    Qorv::CallTrace::Enable(true);
    EXPECT_TRUE(Step(0.125f));
    EXPECT_TRUE(mpZeth->GetFlagsB().mbBodySnatchTransition);
    EXPECT_EQ(Zeth::kWeaponZapper, mpZeth->GetWeaponBeforeSnatch());
    EXPECT_EQ(Zeth::kWeaponNone, mpZeth->GetCurrentWeaponIndex());
    EXPECT_TRUE(mpZeth->GetPKFreezeTimer().IsRunning());
    EXPECT_EQ(0.125f, mpZeth->GetTransitionTime());
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(Step(0.125f));
    EXPECT_TRUE(mpZeth->GetFlagsB().mbBodySnatchTransition) << "at the duration, not past it";
    EXPECT_FALSE(mpZeth->IsInBodysnatchMode());
    Step(0.125f);
    const std::vector<std::string> steps = QorvTest::TraceSteps();
    EXPECT_EQ(1, std::count(steps.begin(), steps.end(), "CGameOidAIHuman::BodySnatchAttempt"));
    EXPECT_EQ(0, std::count(steps.begin(), steps.end(), "CGameOidAIHuman::BodySnatchGiveUp"));
    EXPECT_TRUE(mpZeth->IsInBodysnatchMode());
    EXPECT_EQ(human, mpZeth->GetBodySnatchTarget());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbBodySnatchTransition);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
    EXPECT_EQ(nullptr, mpZeth->GetPKTarget());
    EXPECT_EQ(Zeth::kWeaponNone, mpZeth->GetCurrentWeaponIndex()) << "the release puts it back";
    mpZeth->ReleaseBodySnatch();
    EXPECT_EQ(Zeth::kWeaponZapper, mpZeth->GetCurrentWeaponIndex());
}

// A human that dies in the transition is no target any more: psychokinesis
// ends with the put-down, the human gives the snatch up and nobody is worn.
// A lost snatch knocks the alien down as a lost hypnosis does.
TEST_F(ZethAbilitiesTest, AHumanDyingInTheTransitionIsNotTakenOver)
{
    ContestHuman* human = MakeHuman("Dummy1");
    mpZeth->Hold(human, Zeth::kPKAbilityBodySnatch);
    mpZeth->SetContestOutcomeForTest(Zeth::kContestWon);
    Step(0.1f);
    ASSERT_TRUE(mpZeth->GetFlagsB().mbBodySnatchTransition);
    human->Die(kInflictorNone);
    Qorv::CallTrace::Enable(true);
    EXPECT_FALSE(Step(0.1f));
    const std::vector<std::string> steps = QorvTest::TraceSteps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ("CGameOidZeth::ClearPKMode(1)", steps.front());
    EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), "CGameOidAIHuman::BodySnatchGiveUp"));
    EXPECT_EQ(steps.end(), std::find(steps.begin(), steps.end(), "CGameOidAIHuman::BodySnatch"));
    EXPECT_FALSE(mpZeth->IsInBodysnatchMode());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbBodySnatchTransition);
    EXPECT_FALSE(mpZeth->_canBodySnatchTarget(human));

    ContestHuman* winner = MakeHuman("Winner", Qorv::Vector3(1.0f, 0.0f, 3.0f));
    mpZeth->Hold(winner, Zeth::kPKAbilityBodySnatch);
    mpZeth->SetContestOutcomeForTest(Zeth::kContestLost);
    EXPECT_TRUE(Step());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKMode);
    EXPECT_TRUE(mpZeth->GetFlagsB().mbKnockedDown);
    EXPECT_FALSE(mpZeth->IsInBodysnatchMode());
}

} // namespace
