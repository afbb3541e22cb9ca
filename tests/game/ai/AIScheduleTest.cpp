// The AI on the game's schedule: actors' agents with the shared perception
// and default behaviour, every third tick at a phase of their own; the fast
// record in every tick; a forced target's own perception; the schedule's
// limits reported with the actor's name; the level's schedule line.
#include "engine/ai/AgentManager.h"
#include "engine/ai/ProcessManager.h"
#include "engine/ai/ProcessParameters.h"
#include "engine/core/math/Random.h"
#include "engine/core/system/CallTrace.h"
#include "game/ai/AIManager.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/P_Default.h"
#include "game/ai/P_FocusObject.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/bosses/behaviors/B_CarDebug.h"
#include "game/ai/behaviors/B_Default.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/state/CSharedAvatarManager.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/game/ai/AIManagerSetAside.h"
#include "tests/support/LogCapture.h"

#include <cstdio>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::ProcessManager;
using Qorv::ProcessParameters;

constexpr float kTick = 0.0333667f;

// An AI actor whose enabling only puts its agent on the schedule.
class FakeActor : public CGameOidAI
{
public:
    explicit FakeActor(const char* name = "Fake") : mpName(name) {}
    void UpdateAIState() override
    {
        // Counted only: these actors' behaviours are set on their agents, not chosen.
        ++updates;
        Qorv::CallTrace::Record("FakeActor::UpdateAIState");
    }
    void Enable() { _enableAgent(); }
    void Disable() { _disableAgent(); }
    int updates = 0;

protected:
    const char* _getAIName() const override { return mpName; }

private:
    const char* mpName;
};

// Counts its runs and the polls they fell on.
class CountingBehavior : public B_Base
{
public:
    CountingBehavior(const ProcessParameters& record, const uint32_t* poll) : B_Base(record), mpPoll(poll) {}
    uint32_t Execute(ProcessParameters&, float) override
    {
        polls.push_back(*mpPoll);
        return 0;
    }
    const char* GetDebugText() const override { return "CountingBehavior"; }
    std::vector<uint32_t> polls;

private:
    const uint32_t* mpPoll;
};

// The polls of 1..count on which an entry of the frequency and phase is due.
std::vector<uint32_t> duePolls(uint32_t first, uint32_t count, const ProcessParameters& entry)
{
    std::vector<uint32_t> due;
    for (uint32_t poll = first; poll < first + count; ++poll)
        if (poll % entry.muFrequency == entry.muPhase)
            due.push_back(poll);
    return due;
}

const ProcessParameters* findEntry(const ProcessManager& manager, const void* process, const void* agent)
{
    for (uint32_t i = 0; i < manager.GetCount(); ++i)
        if (manager.GetEntry(i).mpProcess == process && manager.GetEntry(i).mpData == agent)
            return &manager.GetEntry(i);
    return nullptr;
}

class AISchedule : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        mSeed = Qorv::gDefaultRandom.GetState();
        mpGamesManager = std::make_unique<QorvTest::AIManagerSetAside>();
        AIManager::Init();
        ASSERT_NE(nullptr, AIManager::spInstance);
        // Past the first polls, so that the counts below have polls before them.
        for (int i = 0; i < 3; ++i)
            Poll();
    }
    void TearDown() override
    {
        mActors.clear(); // off the schedule before it goes
        mpGamesManager.reset();
        Qorv::gDefaultRandom.SetSeed(mSeed);
        Qorv::CallTrace::Enable(false);
        ObjectModelTest::TearDown();
    }
    FakeActor* Make(const char* name = "Fake")
    {
        mActors.push_back(std::make_unique<FakeActor>(name));
        return mActors.back().get();
    }
    void Poll()
    {
        muPoll = static_cast<uint32_t>(Behaviors().GetFrame()) + 1; // the count this poll gives
        AIManager::Poll(kTick);
    }
    ProcessManager& Perceive() { return AIManager::spInstance->GetPerceiveManager(); }
    ProcessManager& Behaviors() { return AIManager::spInstance->GetBehaviorManager(); }

    std::vector<std::unique_ptr<FakeActor>> mActors;
    uint32_t muPoll = 0; // the managers' update counter
    uint32_t mSeed = 0;
    std::unique_ptr<QorvTest::AIManagerSetAside> mpGamesManager;
};

} // namespace

TEST(GameAIProcess, RecordsAndSharedProcessesCarryTheirWeightAndFrequency)
{
    struct SCase
    {
        const char* what;
        const ProcessParameters& record;
        uint32_t frequency;
    };
    const SCase cases[] = {
        {"default", GameAIProcess::DefaultAIProcessParameters(), 3},
        {"perceive", GameAIProcess::PerceiveAIProcessParameters(), 3},
        {"fast", GameAIProcess::FastAIProcessParameters(), 1},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(250u, c.record.muFirstParameter) << c.what;
        EXPECT_EQ(c.frequency, c.record.muFrequency) << c.what;
        EXPECT_LT(c.record.muPhase, c.frequency) << c.what;
        EXPECT_EQ(nullptr, c.record.mpProcess) << c.what;
        EXPECT_EQ(nullptr, c.record.mpData) << c.what;
    }
    EXPECT_EQ(3u, GameAIProcess::Perceive::Default().GetFrequency());
    EXPECT_EQ(3u, GameAIProcess::Behavior::Default().GetFrequency());
    EXPECT_EQ(1u, GameAIProcess::Behavior::CarDebug().GetFrequency());
    EXPECT_EQ(250u, GameAIProcess::Behavior::CarDebug().GetFirstParameter());
    EXPECT_EQ(&GameAIProcess::Perceive::Default(), &GameAIProcess::Perceive::Default()) << "made once";
    // Shared processes keep nothing of any one actor.
    static_assert(sizeof(P_Default) == sizeof(Qorv::AgentPerceive));
    static_assert(sizeof(B_Default) == sizeof(Qorv::AgentBehavior));
}

TEST_F(AISchedule, AnActorHoldsTheSharedProcessesAndIsScheduledOnlyWhileEnabled)
{
    FakeActor* actor = Make();
    GameAIAgent* agent = actor->GetAgent();
    ASSERT_NE(nullptr, agent);
    EXPECT_EQ(actor, agent->GetOwner());
    EXPECT_EQ(&GameAIProcess::Perceive::Default(), static_cast<Qorv::Process*>(agent->GetPerceive()));
    EXPECT_EQ(&GameAIProcess::Behavior::Default(), static_cast<Qorv::Process*>(agent->GetBehavior()));
    Poll();
    EXPECT_EQ(0u, Perceive().GetCount()) << "not enabled yet";
    actor->Enable();
    Poll();
    EXPECT_NE(nullptr, findEntry(Perceive(), &GameAIProcess::Perceive::Default(), agent));
    EXPECT_NE(nullptr, findEntry(Behaviors(), &GameAIProcess::Behavior::Default(), agent));
    actor->Disable();
    Poll();
    EXPECT_EQ(0u, Perceive().GetCount());
    EXPECT_EQ(0u, Behaviors().GetCount());
    actor->Enable();
    Poll();
    EXPECT_EQ(1u, Perceive().GetCount());
    mActors.clear(); // destruction takes it off
    Poll();
    EXPECT_EQ(0u, Perceive().GetCount());
    EXPECT_EQ(0u, Behaviors().GetCount());
}

// Over 9 polls each default-record process runs 3 times, in the polls of its
// own phase; a fast-record process runs in every poll. Two actors share one
// perception object with an entry and a phase each.
TEST_F(AISchedule, ActorsPerceiveAndActEveryThirdPollAtTheirPhaseAndFastBehavioursEveryPoll)
{
    Qorv::gDefaultRandom.SetSeed(7);
    FakeActor* first = Make();
    FakeActor* second = Make();
    CountingBehavior* slow = new CountingBehavior(GameAIProcess::DefaultAIProcessParameters(), &muPoll);
    CountingBehavior* fast = new CountingBehavior(GameAIProcess::FastAIProcessParameters(), &muPoll);
    first->GetAgent()->SetBehavior(*slow);
    second->GetAgent()->SetBehavior(*fast);
    slow->Release(); // the agents hold them now
    fast->Release();
    first->Enable();
    second->Enable();
    Poll();
    const P_Default& shared = GameAIProcess::Perceive::Default();
    const ProcessParameters* firstEntry = findEntry(Perceive(), &shared, first->GetAgent());
    const ProcessParameters* secondEntry = findEntry(Perceive(), &shared, second->GetAgent());
    ASSERT_NE(nullptr, firstEntry);
    ASSERT_NE(nullptr, secondEntry);
    EXPECT_EQ(2u, Perceive().GetCount());
    const ProcessParameters firstPerceive = *firstEntry;
    const ProcessParameters secondPerceive = *secondEntry;
    const ProcessParameters slowEntry = *findEntry(Behaviors(), slow, first->GetAgent());
    EXPECT_EQ(3u, firstPerceive.muFrequency);
    EXPECT_LT(firstPerceive.muPhase, 3u);
    EXPECT_LT(secondPerceive.muPhase, 3u);
    const int firstUpdates = first->updates;
    const int secondUpdates = second->updates;
    const size_t slowRuns = slow->polls.size();
    fast->polls.clear();
    for (int i = 0; i < 9; ++i)
        Poll();
    EXPECT_EQ(3, first->updates - firstUpdates);
    EXPECT_EQ(3, second->updates - secondUpdates);
    EXPECT_EQ(duePolls(muPoll - 8, 9, slowEntry),
              std::vector<uint32_t>(slow->polls.begin() + slowRuns, slow->polls.end()));
    EXPECT_EQ(9u, fast->polls.size());
}

// The shared perception asks the actor to scan and then to select.
TEST_F(AISchedule, TheSharedPerceptionScansAndThenSelects)
{
    FakeActor* actor = Make();
    actor->Enable();
    Qorv::CallTrace::Enable(true);
    for (int i = 0; i < 3; ++i)
        Poll();
    std::vector<std::string> steps;
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
    {
        const std::string step = Qorv::CallTrace::Step(i);
        if (step == "CGameOidAI::CalculateInterestingObjects" || step == "FakeActor::UpdateAIState")
            steps.push_back(step);
    }
    const std::vector<std::string> expected = {"CGameOidAI::CalculateInterestingObjects", "FakeActor::UpdateAIState"};
    EXPECT_EQ(expected, steps);
}

namespace {

// The mech, in play or not.
class TestGorbo : public CGameOidGorbo
{
public:
    void SetInPlay(bool inPlay)
    {
        muAvatarFlags = inPlay ? (muAvatarFlags | kAvatarFlagActive) : (muAvatarFlags & ~kAvatarFlagActive);
    }
};

std::vector<std::string> forcedSteps()
{
    std::vector<std::string> steps;
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
    {
        const std::string step = Qorv::CallTrace::Step(i);
        if (step == "CGameOidAI::ForceFleeFromObject" || step == "CGameOidAI::ForceAttackObject" ||
            step == "CGameOidAI::CalculateInterestingObjects")
            steps.push_back(step.substr(12));
    }
    return steps;
}

} // namespace

// A forced target is attacked at every perception, after the mech is fled
// when the flag says so and the mech is in play; nothing else is perceived.
TEST_F(AISchedule, AForcedTargetIsAttackedAfterFleeingTheMechInPlay)
{
    TestGorbo gorbo;
    CSharedAvatarManager::Instance()->SetGorbo(&gorbo);
    CGameOidGQAntenna target;
    FakeActor* actor = Make();
    actor->Enable();
    actor->SetOverrideHostile(&target, true);
    P_FocusObject* focus = actor->GetFocusProcess();
    ASSERT_NE(nullptr, focus);
    EXPECT_EQ(&target, focus->GetFocusObject());
    EXPECT_TRUE(focus->GetFleeFromGorbo());
    EXPECT_EQ(focus, actor->GetAgent()->GetPerceive());

    struct SCase
    {
        bool inPlay;
        std::vector<std::string> steps;
    };
    const SCase cases[] = {
        {true, {"ForceFleeFromObject", "ForceAttackObject"}},
        {false, {"ForceAttackObject"}},
    };
    for (const SCase& c : cases)
    {
        gorbo.SetInPlay(c.inPlay);
        Qorv::CallTrace::Enable(true);
        for (int i = 0; i < 3; ++i)
            Poll();
        EXPECT_EQ(c.steps, forcedSteps()) << "mech in play: " << c.inPlay;
    }
    CGameOidGQAntenna other;
    actor->SetOverrideHostile(&other, false);
    EXPECT_EQ(1u, target.GetListenerCount()) << "the process replaced was destroyed: the actor's focus listens";
    EXPECT_EQ(1u, other.GetListenerCount());
    actor->SetOverrideHostile(nullptr, false);
    EXPECT_EQ(nullptr, actor->GetFocusProcess());
    EXPECT_EQ(0u, other.GetListenerCount()) << "the destroyed process stopped listening";
    actor->ForgetAboutFocusObject(); // the target goes first
    EXPECT_EQ(0u, target.GetListenerCount());
    CSharedAvatarManager::Instance()->SetGorbo(nullptr);
}

// Once the target is destroyed, the next perception gives the actor the
// shared perception back and destroys the forced one during its own run.
TEST_F(AISchedule, ADestroyedForcedTargetGivesTheSharedPerceptionBackAtTheNextPerception)
{
    FakeActor* actor = Make();
    actor->Enable();
    auto target = std::make_unique<CGameOidGQAntenna>();
    actor->SetOverrideHostile(target.get(), false);
    Poll();
    const ProcessParameters* entry = findEntry(Perceive(), actor->GetFocusProcess(), actor->GetAgent());
    ASSERT_NE(nullptr, entry);
    const uint32_t phase = entry->muPhase;
    target->DeInit();
    EXPECT_EQ(nullptr, actor->GetFocusProcess()->GetFocusObject());
    target.reset();
    // Up to the forced process's next run, it is still the perception.
    while ((muPoll + 1) % 3 != phase)
    {
        Poll();
        ASSERT_NE(nullptr, actor->GetFocusProcess());
    }
    const int updates = actor->updates;
    Poll();
    EXPECT_EQ(nullptr, actor->GetFocusProcess());
    EXPECT_EQ(updates, actor->updates) << "that run only handed the perception back";
    EXPECT_EQ(&GameAIProcess::Perceive::Default(), static_cast<Qorv::Process*>(actor->GetAgent()->GetPerceive()));
    Poll();
    ASSERT_EQ(1u, Perceive().GetCount());
    EXPECT_EQ(&GameAIProcess::Perceive::Default(), Perceive().GetEntry(0).mpProcess);
}

// A full schedule refuses the 257th actor: one warning of each manager per
// update with the counts, and one naming the actor.
TEST_F(AISchedule, AFullScheduleRefusesTheNextActorAndNamesIt)
{
    for (uint32_t i = 0; i < ProcessManager::kCapacity; ++i)
        Make()->Enable();
    Poll();
    QorvTest::LogCapture log;
    Make("Dummy257")->Enable();
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    ASSERT_EQ(4u, warnings.size());
    EXPECT_EQ("ProcessManager: schedule full: 256 of 256 entries scheduled, 0 additions and 0 removals queued; "
              "addition refused",
              warnings[0]);
    EXPECT_EQ("AI: Dummy257 is not on the AI schedule: it is full", warnings[3]);
    Poll();
    EXPECT_EQ(256u, Perceive().GetCount());
}

// Once per level load, the first poll that finds agents on the schedule says
// how many there are.
TEST_F(AISchedule, TheFirstPollWithAgentsAfterALevelLoadLogsTheirCount)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    AIManager::OnLevelLoad();
    Poll();
    FakeActor* worn = nullptr;
    for (int i = 0; i < 5; ++i)
    {
        worn = Make();
        worn->Enable();
    }
    Poll();
    Poll();
    worn->Disable();
    AIManager::OnLevelLoad();
    Poll();
    const std::vector<std::string> expected = {"AI: 5 agents on the schedule, perceive and behaviour every 3 ticks",
                                               "AI: 4 agents on the schedule, perceive and behaviour every 3 ticks"};
    EXPECT_EQ(expected, log.Texts(Qorv::Log::kDebug));
}

// An actor taken off the schedule just now, its removal waiting for the next
// poll (a reload under a paused simulation frees it before that poll), is not
// listed: the listing never reads an agent its owner may have freed.
TEST_F(AISchedule, TheDebugListingSkipsAnActorWhoseRemovalWaitsForThePoll)
{
    FakeActor* gone = Make("Gone");
    gone->Enable();
    for (int i = 0; i < 4; ++i)
        Poll();
    gone->Disable();
    QorvTest::LogCapture log;
    const Qorv::Log::ELevel level = Qorv::Log::GetLevel();
    Qorv::Log::SetLevel(Qorv::Log::kDebug);
    AIManager::LogSchedule();
    Qorv::Log::SetLevel(level);
    const std::vector<std::string> expected = {"AI: schedule at poll " + std::to_string(muPoll)};
    EXPECT_EQ(expected, log.Texts(Qorv::Log::kDebug));
}

// The debug listing names each scheduled actor with its two entries and the
// poll each last ran in, then what it attends to; an actor taken off the schedule is not listed, and
// nothing is listed above the debug level.
TEST_F(AISchedule, TheDebugListingNamesEachScheduledActorWithItsEntries)
{
    FakeActor* first = Make("First");
    FakeActor* gone = Make("Gone");
    first->Enable();
    gone->Enable();
    for (int i = 0; i < 4; ++i)
        Poll();
    gone->Disable();
    Poll();
    const ProcessParameters* sense = findEntry(Perceive(), &GameAIProcess::Perceive::Default(), first->GetAgent());
    const ProcessParameters* act = findEntry(Behaviors(), &GameAIProcess::Behavior::Default(), first->GetAgent());
    ASSERT_NE(nullptr, sense);
    ASSERT_NE(nullptr, act);
    // The last poll of the three that ends at this one whose count leaves the phase.
    auto lastRun = [&](const ProcessParameters& entry) { return muPoll - (muPoll + 3 - entry.muPhase) % 3; };

    Qorv::Vector3 where;
    first->GetProvidedPos(where);
    char at[64];
    std::snprintf(at, sizeof(at), "%.2f %.2f %.2f", static_cast<double>(where.x), static_cast<double>(where.y),
                  static_cast<double>(where.z));

    QorvTest::LogCapture log;
    AIManager::LogSchedule();
    EXPECT_TRUE(log.Lines().empty()) << "debug output only";
    const Qorv::Log::ELevel level = Qorv::Log::GetLevel();
    Qorv::Log::SetLevel(Qorv::Log::kDebug);
    AIManager::LogSchedule();
    Qorv::Log::SetLevel(level);
    const std::vector<std::string> expected = {"AI: schedule at poll " + std::to_string(muPoll),
                                               "AI: First: perceive every 3, phase " + std::to_string(sense->muPhase) +
                                                   ", last ran at poll " + std::to_string(lastRun(*sense)) +
                                                   "; behaviour every 3, phase " + std::to_string(act->muPhase) +
                                                   ", last ran at poll " + std::to_string(lastRun(*act)),
                                               std::string("AI: First: focus none (type -1, priority 0), fear 0, flags 0x00, at ") +
                                                   at};
    EXPECT_EQ(expected, log.Texts(Qorv::Log::kDebug));
}
