#pragma once
// The started game keeps its AI manager for the whole process, and later
// tests that play a level need it. A test that makes and shuts down a
// manager of its own puts the game's aside meanwhile and gives it back after.
#include <utility>

#include "game/ai/AIManager.h"

namespace QorvTest {

class AIManagerSetAside
{
public:
    AIManagerSetAside() : mpSaved(std::exchange(AIManager::spInstance, nullptr)) {}
    ~AIManagerSetAside()
    {
        AIManager::Shutdown();
        AIManager::spInstance = mpSaved;
    }
    AIManagerSetAside(const AIManagerSetAside&) = delete;
    AIManagerSetAside& operator=(const AIManagerSetAside&) = delete;

private:
    Qorv::AgentManager* mpSaved;
};

} // namespace QorvTest
