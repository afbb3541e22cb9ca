// The everyday behaviours of AI humans: flight and cowering, investigation,
// distraction and its count, idle, null, interaction and the zombie's fight,
// with their blocks as a level reads them; a human handed to the debug pad.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/ai/ProcessParameters.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controls.h"
#include "engine/input/DebugControls.h"
#include "engine/input/InputClock.h"
#include "engine/input/VibrationDevice.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/camera/CCameraDebug.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/ai/behaviors/A_Flee.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/ai/behaviors/B_Distraction.h"
#include "game/ai/behaviors/B_Flee.h"
#include "game/ai/behaviors/B_Idle.h"
#include "game/ai/behaviors/B_Interact.h"
#include "game/ai/behaviors/B_Investigate.h"
#include "game/ai/behaviors/B_Null.h"
#include "game/ai/behaviors/B_ZombieAttack.h"
#include "game/ai/behaviors/CSolidGroundChecker.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Distraction.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Idle.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Interact.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Null.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Zombie.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CInteractable.h"
#include "game/props/CParamBlockProp.h"
#include "platform/PlatformInput.h"
#include "tests/engine/input/ControlsSetAside.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/ai/behaviors/SolidGroundMap.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using AH = CGameOidAIHuman;
using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

constexpr uint32_t kEverydayStart = 700000;

// Opens besides the steering a blow of no damage and the water flag.
class EverydayHuman : public QorvTest::SteeredHuman
{
public:
    void Hurt() { _takeDamage(0.0f, EDamageAction(0), EDamageType(0), mPosition, EInflictorType(-1)); }
    void SetInWater(bool inWater) { _setFlag(1, kFlag2InWater, inWater); }
};

class EverydayBehaviors : public QorvTest::AIHumanFixture<>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        CGameTimer::suGameTimerLowerOrderMilliseconds = kEverydayStart;
        mpSavedGround = CSolidGroundChecker::spGroundMap;
        CSolidGroundChecker::spGroundMap = &QorvTest::SolidGroundEverywhere;
        miSavedDistractions = B_Distraction::siNumDistractions;
        mAI.mfWalkRate = 2.0f;
        mAI.mfRunRate = 6.0f;
        mAI.mfMaxSpeed = 6.0f;
        mAI.mfSurpriseTime = 0.0f;
        mAI.mfFearFleeThreshold = 100.0f; // calm: the selection keeps the custom slot
        CAnimObjectAIArchetype* figure = MakeFigure({"idle", "walk", "run", "backup", "runfear", "investigatewalk",
                                                     "CowerLookaround", "Interact1", "InteractTransition1"});
        figure->maiInteractableTypes[0] = 4;
        figure->maiTransitionTypes[0] = 4;
    }
    void TearDown() override
    {
        for (CNamedObject* named : mRegistered)
            CObjectRegistry::spCurrentManager->RemoveObject(named);
        mRegistered.clear();
        DestroyHumansAndFigure();
        EXPECT_EQ(miSavedDistractions, B_Distraction::siNumDistractions) << "a distraction count left unbalanced";
        B_Distraction::siNumDistractions = miSavedDistractions;
        CSolidGroundChecker::spGroundMap = mpSavedGround;
        AIHumanFixture::TearDown();
        QorvTest::StopObjectRecords();
    }
    EverydayHuman* MakeHuman(const Vector3& at = Vector3(1.0f, 0.0f, 2.0f))
    {
        return PlaceHuman<EverydayHuman>("Civ", at);
    }
    // The behaviour becomes the human's current one (its custom slot).
    static void Install(AH* human, B_Base* behavior)
    {
        human->GotoCustomBehavior(behavior);
        behavior->Release();
        human->UpdateAIState();
        ASSERT_EQ(CGameOidAI::kBehaviorCustom, human->GetCurrentBehavior());
    }
    static Qorv::ProcessParameters EntryOf(AH* human)
    {
        Qorv::ProcessParameters entry;
        entry.mpData = human->GetAgent();
        return entry;
    }
    static void AdvanceMs(uint32_t ms) { CGameTimer::suGameTimerLowerOrderMilliseconds += ms; }
    static uint32_t Now() { return CGameTimer::GetMilliseconds(); }
    static bool IsTimed(const AH* human, AH::ESimpleTimedSubState kind)
    {
        return human->GetState() == AH::kStateSimpleTimed && human->GetSimpleTimedSubState() == kind;
    }
    static bool IsMoving(const AH* human, int subState)
    {
        return human->GetState() == CGameOidAI::kStateMoving && human->GetMovingSubState() == subState;
    }
    // The next draw of the default generator, scaled.
    static float NextDraw(float scale)
    {
        Qorv::Random copy(Qorv::gDefaultRandom.GetState());
        return copy.frand(scale);
    }
    void Register(CNamedObject* named)
    {
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(named));
        mRegistered.push_back(named);
    }

    std::vector<CNamedObject*> mRegistered;
    int32_t (*mpSavedGround)(const Vector3&) = nullptr;
    int32_t miSavedDistractions = 0;
};

// ---- flight ----

// A start opens with a surprise towards the scare. Beyond the leash the human
// cowers for as long as it stays beyond, and 6 s more once back inside; then
// it plays the look-around once and runs in fear.
TEST_F(EverydayBehaviors, AFleeBeyondTheLeashCowersSixSecondsMoreThenLooksAroundOnceAndRuns)
{
    mAI.mafLeashDistance[0] = 10.0f;
    EverydayHuman* human = MakeHuman(Vector3(0.0f, 0.0f, 0.0f));
    EverydayHuman* scare = MakeHuman(Vector3(0.0f, 0.0f, 20.0f));
    human->SeeObject(scare, kInterestHostile, 400.0f, CGameOidAI::kFocusHostile);
    B_Flee flee;
    Qorv::ProcessParameters entry = EntryOf(human);
    flee.Start(entry);
    flee.Execute(entry, 1.0f);
    ASSERT_TRUE(IsTimed(human, AH::kTimedSurprise));
    EXPECT_NEAR(0.0f, human->GetTargetFacingYaw(), 1e-5f) << "faces the scare";
    EXPECT_EQ(Vector3(0.0f, 0.0f, 20.0f), flee.GetFleeFrom());
    human->ChangeState(CGameOidProp::kStateIdle); // the surprise is over

    uint32_t lastBeyond = 0;
    for (int step = 0; step < 100; ++step) // 10 s beyond the leash
    {
        flee.Execute(entry, 1.0f);
        ASSERT_TRUE(IsTimed(human, AH::kTimedCower)) << step;
        lastBeyond = Now();
        AdvanceMs(100);
    }
    scare->InitializePosition(Vector3(0.0f, 0.0f, 5.0f), Qorv::Quat());
    CGameTimer::suGameTimerLowerOrderMilliseconds = lastBeyond + A_Flee::kCowerMs - 1;
    flee.Execute(entry, 1.0f);
    EXPECT_TRUE(IsTimed(human, AH::kTimedCower)) << "inside again, 1 ms short of 6 s";
    AdvanceMs(1);
    flee.Execute(entry, 1.0f);
    EXPECT_TRUE(IsTimed(human, AH::kTimedCowerLookaround));
    human->ChangeState(CGameOidProp::kStateIdle); // the look-around played out
    for (int step = 0; step < 3; ++step)
    {
        flee.Execute(entry, 1.0f);
        EXPECT_TRUE(IsMoving(human, CGameOidAI::kMovingRunFear)) << "the look-around plays once; step " << step;
    }
    EXPECT_NEAR(Qorv::kPi, std::fabs(human->GetTargetMovementYaw()), 1e-4f) << "away from the scare";
}

// Stuck (the mover's factor above 1) on every step, the human rolls its cower
// chance at most once per 2 s; a roll under the chance cowers it.
TEST_F(EverydayBehaviors, AStuckFleeRollsItsCowerChanceAtMostOnceEveryTwoSeconds)
{
    mAI.mafLeashDistance[0] = 100.0f;
    mAI.mafCowerChance[0] = 0.0f;
    EverydayHuman* human = MakeHuman(Vector3(0.0f, 0.0f, 0.0f));
    A_Flee flee;
    const Vector3 from(0.0f, 0.0f, 10.0f);
    std::vector<uint32_t> rolls;
    for (int step = 0; step < 70; ++step) // 7 s, pushed back on every step
    {
        human->Obstruct(0.0f);
        const uint32_t before = flee.GetCowerRollTimer().muStart;
        flee.Execute(human, from);
        if (flee.GetCowerRollTimer().muStart != before)
            rolls.push_back(Now());
        AdvanceMs(100);
    }
    EXPECT_GT(flee.GetMover().GetStuckFactor(), 1u);
    ASSERT_EQ(4u, rolls.size()) << "at 0, 2, 4 and 6 s of being stuck";
    for (size_t i = 1; i < rolls.size(); ++i)
        EXPECT_EQ(A_Flee::kCowerRollMs, rolls[i] - rolls[i - 1]);
    EXPECT_TRUE(flee.GetCowerTimer().HasExpired()) << "chance 0 never cowers";

    mAI.mafCowerChance[0] = 1.0f;
    for (int step = 0; step < 20 && flee.GetCowerTimer().HasExpired(); ++step)
    {
        AdvanceMs(100);
        human->Obstruct(0.0f);
        flee.Execute(human, from);
    }
    EXPECT_EQ(rolls.back() + A_Flee::kCowerRollMs, flee.GetCowerRollTimer().muStart);
    EXPECT_FALSE(flee.GetCowerTimer().HasExpired());
    EXPECT_TRUE(IsTimed(human, AH::kTimedCower));
}

// ---- investigation ----

// By a corpse the investigator heads for points within 5 units (x and z) of
// it, drawn x then z, and takes a new one on coming within 0.5 units of the
// old (horizontally) and at least every 20 s; anything else it walks up to.
TEST_F(EverydayBehaviors, AnInvestigatorMillsAboutACorpseAndWalksUpToAnythingElse)
{
    EverydayHuman* human = MakeHuman(Vector3(0.0f, 0.0f, 0.0f));
    EverydayHuman* corpse = MakeHuman(Vector3(10.0f, 1.0f, 10.0f));
    human->SeeObject(corpse, kInterestDeadBody, 200.0f, CGameOidAI::kFocusHostile);
    ASSERT_EQ(kInterestDeadBody, human->GetMostInterestingObjectType());
    B_Investigate investigate;
    Qorv::ProcessParameters entry = EntryOf(human);

    investigate.Execute(entry, 1.0f);
    EXPECT_NE(Vector3(0.0f, 0.0f, 0.0f), investigate.GetWanderPoint()) << "the timer starts expired";
    EXPECT_FLOAT_EQ(1.0f, investigate.GetWanderPoint().y) << "at the corpse's height";
    EXPECT_TRUE(IsMoving(human, CGameOidAI::kMovingInvestigate));

    const Vector3 first = investigate.GetWanderPoint();
    human->InitializePosition(first + Vector3(0.4f, 7.0f, 0.31f), Qorv::Quat()); // 0.506 away: not yet
    investigate.Execute(entry, 1.0f);
    EXPECT_EQ(first, investigate.GetWanderPoint());
    human->InitializePosition(first + Vector3(0.4f, 7.0f, 0.29f), Qorv::Quat()); // 0.494 away
    investigate.Execute(entry, 1.0f);
    const Vector3 second = investigate.GetWanderPoint();
    EXPECT_NE(first, second);
    AdvanceMs(B_Investigate::kWanderPointMs - 1);
    investigate.Execute(entry, 1.0f);
    EXPECT_EQ(second, investigate.GetWanderPoint());
    AdvanceMs(1);
    investigate.Execute(entry, 1.0f);
    EXPECT_NE(second, investigate.GetWanderPoint()) << "20 s passed";
    for (int draw = 0; draw < 50; ++draw)
    {
        AdvanceMs(B_Investigate::kWanderPointMs);
        investigate.Execute(entry, 1.0f);
        const Vector3 point = investigate.GetWanderPoint();
        EXPECT_TRUE(point.x >= 5.0f && point.x <= 15.0f && point.z >= 5.0f && point.z <= 15.0f) << draw;
    }

    EverydayHuman* walker = MakeHuman(Vector3(0.0f, 0.0f, 0.0f));
    walker->SeeObject(corpse, kInterestHostile, 200.0f, CGameOidAI::kFocusHostile);
    B_Investigate look;
    Qorv::ProcessParameters walkerEntry = EntryOf(walker);
    look.Execute(walkerEntry, 1.0f);
    EXPECT_TRUE(IsMoving(walker, CGameOidAI::kMovingInvestigate));
    EXPECT_NEAR(Qorv::kPi * 0.25f, walker->GetTargetMovementYaw(), 1e-4f) << "straight at it";
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), look.GetWanderPoint()) << "no wander point drawn";
}

// ---- distraction ----

// A timed distraction holds the human distracted until damage (or its time)
// ends it; "Last Forever" outlasts both; a human that cannot be hypnotised
// ends it at its first run. Every Start is matched by a Stop in the count.
TEST_F(EverydayBehaviors, DistractionsEndByDamageOrTimeUnlessForeverAndNeverHoldTheUnhypnotisable)
{
    struct SCase
    {
        const char* mpWhat;
        bool mbForever;
        bool mbHypnotizable;
        bool mbHurt;
        uint32_t muWaitMs;
        bool mbStays;
    };
    const SCase cases[] = {
        {"timed, fresh", false, true, false, 0, true},
        {"timed, 1 ms before its end", false, true, false, 3999, true},
        {"timed, run out", false, true, false, 4000, false},
        {"timed, damaged", false, true, true, 0, false},
        {"forever, run out and damaged", true, true, true, 10000, true},
        {"forever, not hypnotisable", true, false, false, 0, false},
    };
    for (const SCase& c : cases)
    {
        CParamBlockBehavior_Distraction block;
        block.mfDuration = 4.0f;
        block.mfRadiusOfEffect = 6.0f;
        block.muContagiousDepth = 2;
        block.mbLastForever = c.mbForever;
        mAI.mbAllowHypnotize = c.mbHypnotizable;
        EverydayHuman* human = MakeHuman();
        auto* daze = static_cast<B_Distraction*>(block.MakeBehavior());
        ASSERT_NE(nullptr, daze);
        EXPECT_EQ(daze, daze->GetAs(&B_Distraction::s_ClassInfo));
        EXPECT_EQ(daze, daze->GetAs(&B_Base::s_ClassInfo));
        Install(human, daze);
        Qorv::ProcessParameters entry = EntryOf(human);
        const int32_t before = B_Distraction::siNumDistractions;
        daze->Start(entry);
        EXPECT_EQ(before + 1, B_Distraction::siNumDistractions) << c.mpWhat;
        AdvanceMs(c.muWaitMs);
        if (c.mbHurt)
            human->Hurt();
        daze->Execute(entry, 1.0f);
        if (!c.mbHurt)
        {
            EXPECT_EQ(AH::kStateDistraction, human->GetState()) << c.mpWhat << ": asked every run";
            EXPECT_EQ(2u, human->GetContagionDepth()) << c.mpWhat;
            EXPECT_FLOAT_EQ(6.0f, human->GetContagionRadius()) << c.mpWhat;
        }
        EXPECT_EQ(c.mbStays ? CGameOidAI::kBehaviorCustom : CGameOidAI::kBehaviorNone, human->GetCurrentBehavior())
            << c.mpWhat;
        daze->Stop(entry);
        EXPECT_EQ(before, B_Distraction::siNumDistractions) << c.mpWhat;
    }
}

// The count never goes below what was started: a Stop without a Start counts
// nothing, and a distraction destroyed while running takes its runs with it
// (a purged schedule stops nothing). The depth can be replaced for the spread.
TEST_F(EverydayBehaviors, TheDistractionCountStaysBalancedWhateverTheOrder)
{
    CParamBlockBehavior_Distraction block;
    block.mfRadiusOfEffect = 3.0f;
    block.muContagiousDepth = 0;
    EverydayHuman* human = MakeHuman();
    Qorv::ProcessParameters entry = EntryOf(human);
    const int32_t before = B_Distraction::siNumDistractions;

    auto* daze = static_cast<B_Distraction*>(block.MakeBehavior());
    daze->Stop(entry);
    EXPECT_EQ(before, B_Distraction::siNumDistractions) << "stopped before it started";
    daze->Start(entry);
    daze->Start(entry); // a second actor runs the same one
    EXPECT_EQ(before + 2, B_Distraction::siNumDistractions);
    daze->Stop(entry);
    EXPECT_EQ(before + 1, B_Distraction::siNumDistractions);
    daze->Execute(entry, 1.0f);
    EXPECT_EQ(0u, human->GetContagionDepth()) << "depth 0 keeps it to this human";
    daze->SetContagionDepth(5);
    daze->Execute(entry, 1.0f);
    EXPECT_EQ(5u, human->GetContagionDepth());
    daze->Release();
    EXPECT_EQ(before, B_Distraction::siNumDistractions) << "destroyed while one run went on";
}

// ---- idle and null ----

TEST_F(EverydayBehaviors, IdleKeepsTheHumanStandingAndNullEndsAtOnce)
{
    CParamBlockBehavior_Idle idleBlock;
    CParamBlockBehavior_Null nullBlock;
    EverydayHuman* human = MakeHuman();
    human->AIDesireMove(CGameOidAI::kMovingWalk, 0.0f);
    B_Base* idle = idleBlock.MakeBehavior();
    ASSERT_NE(nullptr, idle);
    EXPECT_STREQ("B_Idle", idle->GetDebugText());
    Install(human, idle);
    Qorv::ProcessParameters entry = EntryOf(human);
    idle->Execute(entry, 1.0f);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
    EXPECT_EQ(CGameOidAI::kBehaviorCustom, human->GetCurrentBehavior());

    B_Base* none = nullBlock.MakeBehavior();
    ASSERT_NE(nullptr, none);
    EXPECT_STREQ("B_Null", none->GetDebugText());
    Install(human, none);
    none->Execute(entry, 1.0f);
    EXPECT_EQ(CGameOidAI::kBehaviorNone, human->GetCurrentBehavior());
}

// ---- interaction ----

// Within 1 m horizontally (height aside) the interaction starts in that same
// step; a spot of time 0 ends it at the next run; one of negative time holds
// the human until something else switches it away. The claim goes with the
// behaviour, and the way out is asked only of a human that sat down.
TEST_F(EverydayBehaviors, AnInteractionStartsWithinOneMetreAndLastsTheSpotsTime)
{
    struct SCase
    {
        const char* mpWhat;
        Vector3 mAt; // from the spot
        float mfTime;
        bool mbStarts;
    };
    const SCase cases[] = {
        {"at 1 m, 5 m below", Vector3(0.0f, -5.0f, 1.0f), 0.0f, true},
        {"just beyond 1 m", Vector3(0.61f, 0.0f, 0.8f), 0.0f, false},
        {"on it, for 2 s", Vector3(0.0f, 0.0f, 0.0f), 2.0f, true},
        {"on it, for good", Vector3(0.0f, 0.0f, 0.0f), -1.0f, true},
    };
    for (const SCase& c : cases)
    {
        const Vector3 spotAt(3.0f, 0.0f, 5.0f);
        auto spot = std::make_unique<CInteractable>(spotAt, 0.5f, 4, c.mfTime, false, false);
        spot->SetOwnerName("Bench");
        EverydayHuman* human = MakeHuman(spotAt + c.mAt);
        const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
        QorvTest::LogCapture log;
        auto* interact = new B_Interact();
        EXPECT_FALSE(interact->CanSwitchFromForInvestigate());
        EXPECT_TRUE(interact->CanSwitchFrom());
        EXPECT_TRUE(interact->FinishedUponSwitchingFrom());
        interact->SetInteractable(spot.get());
        EXPECT_FALSE(spot->IsFree()) << c.mpWhat;
        EXPECT_EQ(4, interact->GetInteractableType());
        interact->AddReference(); // the test's, past the actor
        Install(human, interact);
        Qorv::ProcessParameters entry = EntryOf(human);
        interact->Start(entry);
        interact->Execute(entry, 1.0f);
        const std::vector<std::string> told = log.Texts(Qorv::Log::kDebug);
        const std::string sits = std::string("AIHuman: ") + human->GetName() + " interacts with Bench";
        EXPECT_EQ(c.mbStarts ? 1 : 0, std::count(told.begin(), told.end(), sits)) << c.mpWhat;
        if (!c.mbStarts)
        {
            EXPECT_EQ(B_Interact::kPhaseWalking, interact->GetPhase()) << c.mpWhat;
            EXPECT_TRUE(IsMoving(human, CGameOidAI::kMovingWalk0)) << c.mpWhat;
            interact->Stop(entry);
            EXPECT_TRUE(IsMoving(human, CGameOidAI::kMovingWalk0)) << c.mpWhat << ": nothing to get up from";
            interact->Release();
            continue;
        }
        EXPECT_EQ(B_Interact::kPhaseInteracting, interact->GetPhase()) << c.mpWhat;
        EXPECT_EQ(AH::kStateInteract, human->GetState()) << c.mpWhat;
        const uint32_t endMs = SAITimer::SecondsToMs(c.mfTime);
        if (endMs > 0)
        {
            AdvanceMs(endMs - 1);
            interact->Execute(entry, 1.0f);
            EXPECT_EQ(CGameOidAI::kBehaviorCustom, human->GetCurrentBehavior()) << c.mpWhat;
            AdvanceMs(1);
        }
        else if (c.mfTime < 0.0f)
            AdvanceMs(100000);
        interact->Execute(entry, 1.0f);
        EXPECT_EQ(c.mfTime < 0.0f ? CGameOidAI::kBehaviorCustom : CGameOidAI::kBehaviorNone,
                  human->GetCurrentBehavior())
            << c.mpWhat;
        interact->Stop(entry);
        EXPECT_EQ(AH::kStateTransitionFromInteract, human->GetState()) << c.mpWhat;
        interact->Release();
    }
    CInteractable spot(Vector3(0.0f, 0.0f, 0.0f), 0.0f, 4, 1.0f, false, false);
    {
        B_Interact held;
        held.SetInteractable(&spot);
        EXPECT_EQ(&held, spot.GetActiveBehavior());
    }
    EXPECT_TRUE(spot.IsFree()) << "the claim goes with the behaviour";
    {
        B_Interact first;
        B_Interact second;
        first.SetInteractable(&spot);
        second.SetInteractable(&spot);
        EXPECT_EQ(nullptr, second.GetInteractable()) << "taken: a second holder would not hear of its end";
        EXPECT_EQ(&first, spot.GetActiveBehavior());
    }
}

// A block naming no prop, or a prop without an interactable, makes an
// interaction that ends at its first run; a spot destroyed mid-walk ends it
// at the next; a named prop's spot is claimed at construction.
TEST_F(EverydayBehaviors, AnInteractionWithoutASpotEndsAtOnce)
{
    EverydayHuman* human = MakeHuman();
    Register(human); // "Civ": a prop, without an interactable
    Qorv::ProcessParameters entry = EntryOf(human);
    for (const char* name : {"Nobody", "Civ"})
    {
        CParamBlockBehavior_Interact block;
        std::snprintf(block.macInteractTargetName, sizeof(block.macInteractTargetName), "%s", name);
        auto* interact = static_cast<B_Interact*>(block.MakeBehavior());
        ASSERT_NE(nullptr, interact);
        EXPECT_EQ(nullptr, interact->GetInteractable()) << name;
        Install(human, interact);
        interact->Execute(entry, 1.0f);
        EXPECT_EQ(CGameOidAI::kBehaviorNone, human->GetCurrentBehavior()) << name;
    }

    auto spot = std::make_unique<CInteractable>(Vector3(20.0f, 0.0f, 0.0f), 0.0f, 4, 1.0f, false, false);
    auto* interact = new B_Interact();
    interact->SetInteractable(spot.get());
    Install(human, interact);
    interact->Execute(entry, 1.0f);
    EXPECT_EQ(CGameOidAI::kBehaviorCustom, human->GetCurrentBehavior()) << "on its way";
    spot.reset();
    EXPECT_EQ(nullptr, interact->GetInteractable());
    interact->Execute(entry, 1.0f);
    EXPECT_EQ(CGameOidAI::kBehaviorNone, human->GetCurrentBehavior());
}

// The human's own interactions install one as its custom behaviour, holding
// the spot; popping to one also puts the human there at once.
TEST_F(EverydayBehaviors, AHumansInteractionsInstallTheBehaviourAndPoppingPutsItOnTheSpot)
{
    CInteractable bench(Vector3(6.0f, 0.0f, 2.0f), 0.0f, 4, 3.0f, false, false);
    CInteractable stall(Vector3(-4.0f, 0.0f, 9.0f), 0.0f, 4, 3.0f, false, false);
    EverydayHuman* walker = MakeHuman(Vector3(0.0f, 0.0f, 0.0f));
    walker->Interact(&bench);
    auto* walking = static_cast<B_Interact*>(walker->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    ASSERT_NE(nullptr, walking);
    EXPECT_EQ(&bench, walking->GetInteractable());
    EXPECT_EQ(nullptr, walking->GetBlock());
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), PosOf(walker)) << "it walks there";

    EverydayHuman* popped = MakeHuman(Vector3(0.0f, 0.0f, 0.0f));
    popped->PopToInteraction(&stall);
    auto* sitting = static_cast<B_Interact*>(popped->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    ASSERT_NE(nullptr, sitting);
    EXPECT_EQ(&stall, sitting->GetInteractable());
    EXPECT_EQ(Vector3(-4.0f, 0.0f, 9.0f), PosOf(popped));
    popped->UpdateAIState();
    Qorv::ProcessParameters entry = EntryOf(popped);
    sitting->Start(entry);
    sitting->Execute(entry, 1.0f);
    EXPECT_EQ(AH::kStateInteract, popped->GetState()) << "on the spot: it interacts at its first run";
}

// ---- zombie ----

// Beyond "Max Chase Distance" the zombie stands; between that and "Melee
// Attack Range" it runs at the target; inside it bites. A start opens with a
// surprise; a zombie already biting keeps biting.
TEST_F(EverydayBehaviors, AZombieStandsBeyondTheChaseRunsBetweenAndBitesInside)
{
    CParamBlockBehavior_Zombie block;
    block.mfMeleeAttackRange = 2.25f; // squared, as loaded
    block.mfMaxChaseDistance = 400.0f;
    struct SCase
    {
        const char* mpWhat;
        float mfDistance;
        int miState;
        int miMoving;
    };
    const SCase cases[] = {
        {"beyond the chase", 20.5f, CGameOidProp::kStateIdle, -1},
        {"at the chase distance", 20.0f, CGameOidAI::kStateMoving, CGameOidAI::kMovingRun2},
        {"between", 10.0f, CGameOidAI::kStateMoving, CGameOidAI::kMovingRun2},
        {"at melee range", 1.5f, AH::kStateMelee, -1},
    };
    for (const SCase& c : cases)
    {
        EverydayHuman* zombie = MakeHuman(Vector3(0.0f, 0.0f, 0.0f));
        EverydayHuman* target = MakeHuman(Vector3(0.0f, 0.0f, c.mfDistance));
        zombie->SeeObject(target, kInterestHostile, c.mfDistance * c.mfDistance, CGameOidAI::kFocusHostile);
        zombie->AIDesireMove(CGameOidAI::kMovingWalk, 1.0f);
        B_ZombieAttack bite(&block);
        Qorv::ProcessParameters entry = EntryOf(zombie);
        bite.Execute(entry, 1.0f);
        EXPECT_EQ(c.miState, zombie->GetState()) << c.mpWhat;
        if (c.miMoving >= 0)
        {
            EXPECT_EQ(c.miMoving, zombie->GetMovingSubState()) << c.mpWhat;
        }
    }

    EverydayHuman* zombie = MakeHuman(Vector3(0.0f, 0.0f, 0.0f));
    EverydayHuman* target = MakeHuman(Vector3(0.0f, 0.0f, 10.0f));
    zombie->SeeObject(target, kInterestHostile, 100.0f, CGameOidAI::kFocusHostile);
    B_ZombieAttack bite(&block);
    Qorv::ProcessParameters entry = EntryOf(zombie);
    bite.Start(entry);
    bite.Execute(entry, 1.0f);
    EXPECT_TRUE(IsTimed(zombie, AH::kTimedSurprise)) << "the run the step asks for is refused meanwhile";
    zombie->ChangeState(CGameOidProp::kStateIdle);
    bite.Execute(entry, 1.0f);
    EXPECT_TRUE(IsMoving(zombie, CGameOidAI::kMovingRun2)) << "one surprise per start";
    zombie->miForcedPhysical = B_ZombieAttack::kPhysicalStateMelee;
    target->InitializePosition(Vector3(0.0f, 0.0f, 30.0f), Qorv::Quat());
    bite.Execute(entry, 1.0f);
    EXPECT_EQ(AH::kStateMelee, zombie->GetState()) << "biting, it bites on even beyond the chase";
}

// A target knocked down stops the zombie for that step and earns 3 to 5 s of
// grace (one draw of the default generator) in which the zombie backs away
// inside melee range; the grace over and the target up, it bites again.
TEST_F(EverydayBehaviors, AZombieGivesAFallenTargetThreeToFiveSecondsBackingOffInsideMelee)
{
    CParamBlockBehavior_Zombie block;
    block.mfMeleeAttackRange = 4.0f;
    block.mfMaxChaseDistance = 400.0f;
    EverydayHuman* zombie = MakeHuman(Vector3(0.0f, 0.0f, 0.0f));
    EverydayHuman* target = MakeHuman(Vector3(0.0f, 0.0f, 1.0f));
    zombie->SeeObject(target, kInterestHostile, 1.0f, CGameOidAI::kFocusHostile);
    B_ZombieAttack bite(&block);
    Qorv::ProcessParameters entry = EntryOf(zombie);
    target->miForcedPhysical = B_ZombieAttack::kPhysicalStateKnockedDown;
    const uint32_t grace = SAITimer::SecondsToMs(3.0f + NextDraw(2.0f));
    bite.Execute(entry, 1.0f);
    EXPECT_EQ(grace, bite.GetGraceTimer().muDuration);
    EXPECT_GE(grace, 3000u);
    EXPECT_LE(grace, 5000u);
    EXPECT_EQ(CGameOidProp::kStateIdle, zombie->GetState()) << "stops for the step";
    bite.Execute(entry, 1.0f);
    EXPECT_TRUE(IsMoving(zombie, CGameOidAI::kMovingBackup));
    target->miForcedPhysical = -1;
    AdvanceMs(grace - 1);
    bite.Execute(entry, 1.0f);
    EXPECT_TRUE(IsMoving(zombie, CGameOidAI::kMovingBackup)) << "up, but the grace still runs";
    AdvanceMs(1);
    bite.Execute(entry, 1.0f);
    EXPECT_EQ(AH::kStateMelee, zombie->GetState());
}

// ---- blocks ----

// The blocks as a level reads them: the zombie's distances are squared and
// the distraction keeps its values; a block without its required values
// warns and takes 0.
TEST_F(EverydayBehaviors, BlocksReadTheirValuesAndWarnWhenRequiredOnesAreMissing)
{
    SObjectRecord daze{0x9501, "CParamBlockBehavior_Distraction", "Daze", {}};
    daze.List("CParamBlockBehavior_Distraction", PropertyListBuilder()
                                                     .Float("Duration", 2.5f)
                                                     .Float("Radius of Effect", 6.0f)
                                                     .Int("Contagious Depth", 3)
                                                     .Bool("Last Forever", 1));
    SObjectRecord bite{0x9502, "CParamBlockBehavior_Zombie", "Bite", {}};
    bite.List("CParamBlockBehavior_Zombie",
              PropertyListBuilder().Float("Melee Attack Range", 1.5f).Float("Max Chase Distance", 20.0f));
    SObjectRecord bare{0x9503, "CParamBlockBehavior_Distraction", "Bare", {}};
    SObjectRecord half{0x9504, "CParamBlockBehavior_Zombie", "Half", {}};
    half.List("CParamBlockBehavior_Zombie", PropertyListBuilder().Float("Max Chase Distance", 20.0f));
    SObjectRecord sit{0x9505, "CParamBlockBehavior_Interact", "Sit", {}};
    sit.List("CParamBlockBehavior_Interact", PropertyListBuilder().String("Interact Target's Name", "Bench"));
    SObjectRecord stand{0x9506, "CParamBlockBehavior_Idle", "Stand", {}};

    QorvTest::LogCapture log;
    auto* dazeBlock = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Distraction>(daze);
    auto* biteBlock = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Zombie>(bite);
    ASSERT_NE(nullptr, dazeBlock);
    ASSERT_NE(nullptr, biteBlock);
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
    EXPECT_FLOAT_EQ(2.5f, dazeBlock->mfDuration);
    EXPECT_FLOAT_EQ(6.0f, dazeBlock->mfRadiusOfEffect);
    EXPECT_EQ(3u, dazeBlock->muContagiousDepth);
    EXPECT_TRUE(dazeBlock->mbLastForever);
    EXPECT_FLOAT_EQ(2.25f, biteBlock->mfMeleeAttackRange);
    EXPECT_FLOAT_EQ(400.0f, biteBlock->mfMaxChaseDistance);
    auto* made = static_cast<B_Distraction*>(dazeBlock->MakeBehavior());
    EXPECT_EQ(2500u, made->GetDurationTimer().muDuration);
    EXPECT_EQ(3u, made->GetContagionDepth());
    made->Release();

    auto* bareBlock = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Distraction>(bare);
    auto* halfBlock = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Zombie>(half);
    ASSERT_NE(nullptr, bareBlock);
    ASSERT_NE(nullptr, halfBlock);
    EXPECT_FLOAT_EQ(5.0f, bareBlock->mfDuration);
    EXPECT_EQ(1u, bareBlock->muContagiousDepth);
    EXPECT_FALSE(bareBlock->mbLastForever);
    EXPECT_FLOAT_EQ(0.0f, bareBlock->mfRadiusOfEffect);
    EXPECT_FLOAT_EQ(0.0f, halfBlock->mfMeleeAttackRange);
    EXPECT_FLOAT_EQ(400.0f, halfBlock->mfMaxChaseDistance);
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    ASSERT_EQ(2u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("\"Bare\": no \"Radius of Effect\""));
    EXPECT_NE(std::string::npos, warnings[1].find("\"Half\": no \"Melee Attack Range\""));

    auto* sitBlock = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Interact>(sit);
    ASSERT_NE(nullptr, sitBlock);
    EXPECT_STREQ("Bench", sitBlock->macInteractTargetName);
    EXPECT_NE(nullptr, QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Idle>(stand));
}

// ---- debug control ----

namespace PI = Qorv::PlatformInput;

double& debugHumanClock()
{
    static double sNow = 0.0;
    return sNow;
}
double debugHumanNow()
{
    return debugHumanClock();
}

// The debug pad on the fourth pad port, and the debug actions on the first
// pad (A, B, X as cross, circle, square; the pad's down as down) with no
// shoulder chord.
class DebugHuman : public EverydayBehaviors
{
protected:
    static constexpr int kActionSlot = 5;
    void SetUp() override
    {
        EverydayBehaviors::SetUp();
        mBlock.mfTurnRate = 10.0f; // the walk follows the stick within a few frames
        mAI.mfMaxAccel = 100.0f;
        mAI.mfMaxDecel = 100.0f;
        Qorv::Controls::StopVibrationService();
        Qorv::Controls::vibration_set_thread_enabled(false);
        debugHumanClock() = 10.0;
        Qorv::Controls::InputClock::SetSource(&debugHumanNow);
        PI::SelectBackend(PI::kBackendManual);
        mpSavedControls = std::make_unique<QorvTest::ControlsSetAside>();
        Qorv::Controls::Init(nullptr);
        for (int port : {0, 3})
        {
            PI::Pad(port).mbConnected = true;
            PI::Pad(port).mLive = PI::SPadStatus();
            PI::Pad(port).mLive.miError = PI::kPadOk;
        }
        static const Qorv::Controls::ButtonTranslation kActionTable[] = {
            {7, 0, Qorv::Controls::kButtonDigital},
            {8, 1, Qorv::Controls::kButtonDigital},
            {9, 2, Qorv::Controls::kButtonDigital},
            {2, 11, Qorv::Controls::kButtonDigital},
            {0, 0, Qorv::Controls::kButtonEnd},
        };
        Qorv::Controls::config_init(kActionSlot, kActionTable);
        mbSavedDebugActions = DebugControls::IsEnabled();
        DebugControls::Init(4, kActionSlot, false);
        DebugControls::Enable(true);
        DebugPad::Reset();
        B_Debug::Init();
    }
    void TearDown() override
    {
        B_Debug::Shutdown(); // also unbinds the pad
        DebugControls::Init(0, 0, true); // the game's binding
        DebugControls::Enable(mbSavedDebugActions);
        PI::Pad(0) = PI::SPadDevice();
        PI::Pad(3) = PI::SPadDevice();
        mpSavedControls.reset();
        Qorv::Controls::InputClock::SetSource(nullptr);
        CCameraDebug::ClearPlacement();
        EverydayBehaviors::TearDown();
    }
    static PI::SPadStatus& Pad() { return PI::Pad(3).mLive; }
    static PI::SPadStatus& ActionPad() { return PI::Pad(0).mLive; }
    // A human under debug control, its B_Debug current.
    EverydayHuman* HandOver(const Vector3& at)
    {
        EverydayHuman* human = MakeHuman(at);
        human->SetDebugBehavior();
        human->UpdateAIState();
        EXPECT_EQ(B_Debug::Instance(), human->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
        return human;
    }
    // One frame: input polled, the debug run, the human's update and its move.
    static void Frame(EverydayHuman* human, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            debugHumanClock() += 1.0 / 30.0;
            Qorv::Controls::Update();
            DebugControls::Update();
            Qorv::ProcessParameters entry = EntryOf(human);
            B_Debug::Instance()->Execute(entry, 0.0f);
            AdvanceMs(33);
            human->PreCollideUpdate(1.0f / 30.0f);
            CGameOidProp::_updateMovement(1.0f / 30.0f, human);
        }
    }

    std::unique_ptr<QorvTest::ControlsSetAside> mpSavedControls;
    bool mbSavedDebugActions = false;
};

// The rows go L, R, Z, X, B, A, Y: with every button held the first applies;
// letting go of each in turn walks down the order (the human is stood idle
// before each, as the dodges and the melee take no further wish). Without a
// weapon the range row asks for nothing the human can do.
TEST_F(DebugHuman, TheHumanRowsApplyInTheirOrder)
{
    struct SRow
    {
        uint16_t mButton;
        int mState;
        int mSub;
        const char* mName;
    };
    const SRow rows[] = {
        {PI::kPadL, CGameOidAI::kStateMoving, CGameOidAI::kMovingRunFear, "run in fear"},
        {PI::kPadR, CGameOidProp::kStateIdle, -1, "range attack"},
        {PI::kPadZ, AH::kStateMelee, -1, "melee"},
        {PI::kPadX, AH::kStateDodge, 1, "dodge left"},
        {PI::kPadB, AH::kStateDodge, 0, "dodge right"},
        {PI::kPadA, CGameOidAI::kStateMoving, CGameOidAI::kMovingBackup, "back up"},
        {PI::kPadY, AH::kStateSimpleTimed, AH::kTimedTaunt, "taunt"},
    };
    EverydayHuman* human = HandOver(Vector3(0.0f, 0.0f, 0.0f));
    uint16_t held = 0;
    for (const SRow& row : rows)
        held = static_cast<uint16_t>(held | row.mButton);
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.mName);
        human->ChangeState(CGameOidProp::kStateIdle);
        Pad().muButtons = held;
        debugHumanClock() += 1.0 / 30.0;
        Qorv::Controls::Update();
        Qorv::ProcessParameters entry = EntryOf(human);
        B_Debug::Instance()->Execute(entry, 0.0f);
        EXPECT_EQ(row.mState, human->GetState());
        if (row.mState == CGameOidAI::kStateMoving)
        {
            EXPECT_EQ(row.mSub, human->GetMovingSubState());
        }
        if (row.mState == AH::kStateDodge)
        {
            EXPECT_EQ(row.mSub == 1, human->IsDodgeLeft());
        }
        if (row.mState == AH::kStateSimpleTimed)
        {
            EXPECT_EQ(row.mSub, human->GetSimpleTimedSubState());
        }
        held = static_cast<uint16_t>(held & ~row.mButton);
    }
}

// No button: a stick past 0.2 walks and past 0.5 runs along the stick's yaw
// (x right, up the far way): the human turns its walk there and takes the
// walk's or the run's speed; a centred stick stands it facing pi.
TEST_F(DebugHuman, TheStickWalksRunsAndStandsTheHuman)
{
    EverydayHuman* human = HandOver(Vector3(0.0f, 0.0f, 0.0f));
    Pad().miStickX = PI::kPadStickRadius * 3 / 10;
    Frame(human);
    EXPECT_TRUE(IsMoving(human, CGameOidAI::kMovingWalk0));
    Frame(human, 15);
    EXPECT_NEAR(0.5f * Qorv::kPi, human->GetMovementYaw(), 1e-2f);
    EXPECT_FLOAT_EQ(mAI.mfWalkRate, human->GetSpeed());

    Pad().miStickX = 0;
    Pad().miStickY = PI::kPadStickRadius; // up
    Frame(human, 15);
    EXPECT_TRUE(IsMoving(human, CGameOidAI::kMovingRun));
    EXPECT_NEAR(0.0f, human->GetMovementYaw(), 1e-2f);
    EXPECT_FLOAT_EQ(mAI.mfRunRate, human->GetSpeed());

    Pad().miStickY = PI::kPadStickRadius / 10; // inside the dead zone
    Frame(human, 15);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
    EXPECT_NEAR(Qorv::kPi, std::fabs(human->GetTargetFacingYaw()), 1e-3f);
    EXPECT_EQ(0.0f, human->GetSpeed());
}

// Debug action 17 hands the human back (its custom slot ends, the line gives
// where) yet the rest of that run still reads the pad. Action 46 switches to
// the human actions, where Y runs the human by its mover; 46 again switches back.
TEST_F(DebugHuman, Action17HandsBackWithoutEndingTheRunAnd46SwitchesToTheHumanActions)
{
    QorvTest::LogCapture log;
    EverydayHuman* human = HandOver(Vector3(1.0f, 0.0f, 2.0f));
    ASSERT_FALSE(log.Texts(Qorv::Log::kInfo).empty());
    EXPECT_EQ("AI: Civ under debug control at 1.00 0.00 2.00", log.Texts(Qorv::Log::kInfo).back());

    ActionPad().muButtons = PI::kPadX | PI::kPadDown; // square pressed with down: 46
    Frame(human);
    EXPECT_TRUE(B_Debug::Instance()->InHumanActionsMode());
    Pad().muButtons = PI::kPadY;
    Pad().miStickX = PI::kPadStickRadius;
    Frame(human, 3);
    EXPECT_TRUE(IsMoving(human, CGameOidAI::kMovingRun)) << "Y runs to the point ahead along the stick";
    ActionPad().muButtons = 0;
    Frame(human);
    ActionPad().muButtons = PI::kPadX | PI::kPadDown;
    Frame(human);
    EXPECT_FALSE(B_Debug::Instance()->InHumanActionsMode());
    ActionPad().muButtons = 0;

    human->ChangeState(CGameOidProp::kStateIdle);
    Pad().muButtons = PI::kPadL;
    ActionPad().muButtons = PI::kPadB; // circle held: 17
    const Vector3 at = PosOf(human);
    Frame(human);
    EXPECT_EQ(CGameOidAI::kBehaviorNone, human->GetCurrentBehavior());
    EXPECT_TRUE(IsMoving(human, CGameOidAI::kMovingRunFear)) << "the run went on after the hand-back";
    char expected[96];
    std::snprintf(expected, sizeof expected, "AI: Civ back from debug control at %.2f %.2f %.2f", double(at.x),
                  double(at.y), double(at.z));
    EXPECT_EQ(expected, log.Texts(Qorv::Log::kInfo).back());
}

} // namespace
