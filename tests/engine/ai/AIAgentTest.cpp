/*
 * These tests pin down how an agent holds its perceive, behaviour and response processes and keeps
 * them scheduled with the matching managers. An agent starts on shared empty processes, and
 * enabling it queues one entry per manager, which the next manager update takes in. Holding is by
 * reference count: a new process carries its creator's reference, setting it on an agent adds one,
 * and the last release deletes it. Small counting and logging processes make runs, order and
 * deletions visible to the tests.
 */
#include "engine/ai/AIAgent.h"
#include "engine/ai/AgentBehavior.h"
#include "engine/ai/AgentManager.h"
#include "engine/ai/AgentPerceive.h"
#include "engine/ai/AgentResponse.h"
#include "engine/ai/BehaviorEmpty.h"
#include "engine/ai/PerceiveEmpty.h"
#include "engine/ai/ProcessParameters.h"
#include "engine/ai/ResponseEmpty.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qorv;

namespace {

class CountedBehavior : public AgentBehavior
{
public:
    CountedBehavior(int* deaths, bool replaceable = false) : AgentBehavior(250, 1, replaceable), mpDeaths(deaths) {}
    // Counts through a pointer because the test reads the total after the object is gone, so the
    // counter must outlive the behaviour.
    ~CountedBehavior() override { ++*mpDeaths; }
    uint32_t Execute(ProcessParameters& entry, float) override
    {
        lastAgent = entry.mpData;
        ++runs;
        return 1;
    }
    void* lastAgent = nullptr;
    int runs = 0;

private:
    int* mpDeaths;
};

// Records the order in which the three managers run and the budget each gets.
class Tracer : public AgentPerceive
{
public:
    Tracer(std::string* log, char tag) : AgentPerceive(250, 1), mpLog(log), mcTag(tag) {}
    uint32_t Execute(ProcessParameters&, float timeLeft) override
    {
        *mpLog += mcTag;
        budget = timeLeft;
        return 1;
    }
    float budget = 0.0f;

private:
    std::string* mpLog;
    char mcTag;
};

class TraceResponse : public AgentResponse
{
public:
    explicit TraceResponse(std::string* log) : AgentResponse(250, 1), mpLog(log) {}
    uint32_t Execute(ProcessParameters&, float) override
    {
        *mpLog += 'r';
        return 1;
    }

private:
    std::string* mpLog;
};

} // namespace

TEST(AIAgent, NewAgentHoldsTheEmptyProcessesWhichNeverRun)
{
    AgentManager manager;
    AIAgent agent;
    EXPECT_EQ(&AIAgent::Perceive::Empty, static_cast<Process*>(agent.GetPerceive()));
    EXPECT_EQ(&AIAgent::Behavior::Empty, static_cast<Process*>(agent.GetBehavior()));
    EXPECT_EQ(&AIAgent::Response::Empty, static_cast<Process*>(agent.GetResponse()));
    // Frequency 0 means never due: the empty processes occupy schedule entries but are not
    // executed.
    EXPECT_EQ(0u, AIAgent::Perceive::Empty.GetFrequency());
    EXPECT_EQ(250u, AIAgent::Behavior::Empty.GetFirstParameter());
    agent.Enable(&manager);
    manager.Update(0.1f, 0.003f);
    EXPECT_EQ(1u, manager.GetPerceiveManager().GetCount());
    EXPECT_EQ(1u, manager.GetBehaviorManager().GetCount());
    EXPECT_EQ(1u, manager.GetResponseManager().GetCount());
    EXPECT_EQ(&agent, manager.GetBehaviorManager().GetEntry(0).mpData);
    agent.Enable(&manager); // enabling twice schedules nothing twice
    agent.Disable();
    manager.Update(0.1f, 0.003f);
    EXPECT_EQ(0u, manager.GetBehaviorManager().GetCount());
    EXPECT_FALSE(agent.IsEnabled());
}

TEST(AIAgent, ManagersRunPerceiveThenBehaviourThenResponseWithAThirdOfTheBudgetEach)
{
    std::string log;
    AgentManager manager;
    Tracer perceive(&log, 'p');
    TraceResponse response(&log);
    int deaths = 0; // outlives the agent, whose end releases the counted behaviour
    AIAgent agent; // goes before the processes it holds
    CountedBehavior* behavior = new CountedBehavior(&deaths);
    agent.SetPerceive(perceive);
    agent.PushResponse(response);
    agent.SetBehavior(*behavior);
    behavior->Release(); // the agent's reference is the one left
    agent.Enable(&manager);
    manager.Update(0.1f, 3000.0f);
    // Only the perceive and response processes write to the log; the behaviour's run shows in its
    // own counter below.
    EXPECT_EQ("pr", log);
    EXPECT_EQ(1, behavior->runs);
    EXPECT_EQ(&agent, behavior->lastAgent);
    // A third of 3000 is 1000, and time already spent in the update may take a little off, hence
    // the range rather than an exact value.
    EXPECT_GT(perceive.budget, 999.0f);
    EXPECT_LE(perceive.budget, 1000.0f);
    EXPECT_EQ(&AIAgent::Response::Empty, static_cast<Process*>(agent.GetPreviousResponse()));
}

TEST(AIAgent, SharedBehaviourDiesExactlyWhenItsLastHolderLetsGo)
{
    int deaths = 0;
    CountedBehavior* shared = new CountedBehavior(&deaths);
    EXPECT_EQ(1, shared->GetReferenceCount()) << "made with its creator's reference";
    {
        AgentManager manager;
        AIAgent a, b, c;
        a.SetBehavior(*shared);
        b.SetBehavior(*shared);
        c.Enable(&manager);
        c.SetBehavior(*shared);
        // One reference from the creator and one from each of the three agents.
        EXPECT_EQ(4, shared->GetReferenceCount());
        a.SetBehavior(*shared); // the held one again: kept, nothing counted, nothing rescheduled
        c.SetBehavior(*shared);
        EXPECT_EQ(4, shared->GetReferenceCount());
        manager.Update(0.1f, 0.003f);
        // Three agents hold the behaviour, but only c is enabled, so there is one entry.
        EXPECT_EQ(1u, manager.GetBehaviorManager().GetCount());
        shared->Release(); // the creator's
        b.SetBehavior(AIAgent::Behavior::Empty);
        a.SetBehavior(AIAgent::Behavior::Empty);
        EXPECT_EQ(0, deaths);
        // Of the four references, the creator's, b's and a's are gone, which leaves c's.
        EXPECT_EQ(1, shared->GetReferenceCount());
        c.Disable();
    }
    EXPECT_EQ(1, deaths) << "the last agent deletes it";
    EXPECT_EQ(1, AIAgent::Behavior::Empty.GetReferenceCount()) << "the empty one keeps only its creator's";
}

TEST(AIAgent, SetBehaviorWhileEnabledSwapsTheScheduledProcess)
{
    int deaths = 0;
    AgentManager manager;
    AIAgent agent;
    agent.Enable(&manager);
    // Takes in the empty behaviour's entry first, so the change below has to replace a scheduled
    // process and not just a queued one.
    manager.Update(0.1f, 0.003f);
    CountedBehavior* first = new CountedBehavior(&deaths);
    agent.SetBehavior(*first);
    first->Release();
    manager.Update(0.1f, 0.003f);
    ASSERT_EQ(1u, manager.GetBehaviorManager().GetCount());
    EXPECT_TRUE(manager.GetBehaviorManager().IsScheduled(first, &agent));
    CountedBehavior* second = new CountedBehavior(&deaths);
    agent.SetBehavior(*second);
    second->Release();
    // The count of first went 1, 2, then 1 after its Release, so replacing it drops the last
    // reference before the next update runs.
    EXPECT_EQ(1, deaths) << "the old behaviour is deleted; its removal is already queued";
    manager.Update(0.1f, 0.003f);
    ASSERT_EQ(1u, manager.GetBehaviorManager().GetCount());
    EXPECT_EQ(second, manager.GetBehaviorManager().GetEntry(0).mpProcess);
    // With frequency 1 it already runs in the update that takes it in.
    EXPECT_EQ(1, second->runs);
}

TEST(AIAgent, PushPopsAReplaceableBehaviourAndRefusesOverAFixedOne)
{
    int deaths = 0;
    AIAgent agent;
    CountedBehavior* replaceable = new CountedBehavior(&deaths, true);
    agent.SetBehavior(*replaceable);
    replaceable->Release();
    CountedBehavior* fixed = new CountedBehavior(&deaths);
    EXPECT_TRUE(agent.PushBehavior(*fixed));
    fixed->Release();
    // The replaceable behaviour was held by the agent alone, so being popped by the push deletes
    // it.
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(fixed, agent.GetBehavior());
    int other = 0;
    CountedBehavior extra(&other); // the test's own reference is never let go
    EXPECT_FALSE(agent.PushBehavior(extra));
    EXPECT_EQ(fixed, agent.GetBehavior());
    // A refused push takes no reference.
    EXPECT_EQ(1, extra.GetReferenceCount());
}

namespace {

// Fills its manager's removal queue while the manager updates, then asks the
// agent to change its behaviour.
class Saboteur : public AgentPerceive
{
public:
    Saboteur(ProcessManager& manager, AIAgent& agent, AgentBehavior& next)
        : AgentPerceive(250, 1), mManager(manager), mAgent(agent), mNext(next)
    {}
    uint32_t Execute(ProcessParameters&, float) override
    {
        // Each slot's address makes a distinct process and data pair. None is scheduled, yet each
        // removal still takes a place in the queue, so kCapacity of them fill it.
        for (int& slot : maData)
            mManager.RemoveProcess(this, &slot);
        // Swapping needs the current behaviour's removal queued, and a full queue refuses that
        // during an update.
        changed = mAgent.SetBehavior(mNext);
        return 1;
    }
    ProcessManager& mManager;
    AIAgent& mAgent;
    AgentBehavior& mNext;
    int maData[ProcessManager::kCapacity] = {};
    // Starts true so that a false result also proves Execute ran.
    bool changed = true;
};

} // namespace

TEST(AIAgent, BehaviourIsKeptWhenItsRemovalCannotBeQueued)
{
    int deaths = 0;
    AgentManager manager;
    AIAgent agent;
    CountedBehavior* current = new CountedBehavior(&deaths);
    agent.SetBehavior(*current);
    current->Release();
    agent.Enable(&manager);
    CountedBehavior* next = new CountedBehavior(&deaths);
    Saboteur saboteur(manager.GetBehaviorManager(), agent, *next);
    // Goes into the behaviour manager, although it is a perceive process, because that manager's
    // removal queue is the one SetBehavior needs.
    manager.GetBehaviorManager().AddProcess(&saboteur, nullptr);
    manager.Update(0.1f, 0.003f);
    EXPECT_FALSE(saboteur.changed);
    EXPECT_EQ(current, agent.GetBehavior());
    EXPECT_EQ(0, deaths);
    // Drops the entries and the queued removals, so nothing still points at the saboteur when it
    // goes out of scope ahead of the agent and manager.
    manager.PurgeAll();
    agent.Disable();
    // The refused change left only the creator's reference, so this deletes it.
    next->Release();
}
