/*
 * Passes updates and purges on to the three process managers in turn.
 */
#include "engine/ai/AgentManager.h"

#include "engine/core/memory/Memory.h"

namespace Qorv {

namespace {

Memory::Token& agentManagerToken()
{
    static Memory::Token token(Memory::kScope, "AgentManager", Memory::kCategoryNone, 0);
    return token;
}

} // namespace

void AgentManager::Update(float dt, float budget)
{
    // Time one manager leaves unused is not passed on: a budget of 3 gives each 1.
    const float share = budget / 3.0f;
    mPerceive.Update(dt, share);
    mBehavior.Update(dt, share);
    mResponse.Update(dt, share);
}

void AgentManager::PurgeAll()
{
    // Entries and queued changes are dropped without Stop being called.
    mPerceive.PurgeAll();
    mBehavior.PurgeAll();
    mResponse.PurgeAll();
}

void* AgentManager::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &agentManagerToken(), 16);
}

void AgentManager::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
