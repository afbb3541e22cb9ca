#include "game/ai/AIManager.h"
#include "engine/ai/AIAgent.h"
#include "engine/ai/AgentManager.h"
#include "engine/ai/AgentPerceive.h"
#include "engine/ai/ProcessParameters.h"

#include <gtest/gtest.h>

#include "tests/game/ai/AIManagerSetAside.h"

namespace {

using Qorv::AgentPerceive;
using Qorv::ProcessParameters;

class CountedPerceive : public AgentPerceive
{
public:
    CountedPerceive() : AgentPerceive(250, 1) {}
    uint32_t Execute(ProcessParameters&, float timeLeft) override
    {
        ++runs;
        budget = timeLeft;
        return 1;
    }
    int runs = 0;
    float budget = 0.0f;
};

} // namespace

TEST(AIManager, PollsItsAgentsOncePerTickWithAThirdOfTheThreeMillisecondBudget)
{
    QorvTest::AIManagerSetAside gamesManager;
    AIManager::Poll(0.0333667f); // nothing to run before Init
    AIManager::Init();
    ASSERT_NE(nullptr, AIManager::spInstance);
    CountedPerceive perceive;
    Qorv::AIAgent agent;
    agent.SetPerceive(perceive);
    agent.Enable(AIManager::spInstance);
    AIManager::Poll(0.0333667f);
    AIManager::Poll(0.0333667f);
    EXPECT_EQ(2, perceive.runs);
    // What is left of the third is wall time, so a loaded machine can spend it
    // all before the agent runs: only the upper bound is certain.
    EXPECT_LE(perceive.budget, AIManager::kBudgetSeconds / 3.0f);
    agent.Disable();
    AIManager::Init(); // a second Init purges what is left
    EXPECT_EQ(0u, AIManager::spInstance->GetPerceiveManager().GetCount());
    AIManager::Shutdown();
    EXPECT_EQ(nullptr, AIManager::spInstance);
}
