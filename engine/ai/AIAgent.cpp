/*
 * Keeps what an agent holds in step with what the process managers have scheduled for it. On an
 * enabled agent each change goes through _exchange, which takes the old process off before adding
 * the new one; on a disabled agent a change touches only the agent's own pointers, and Enable
 * schedules them later. Behaviours are also counted, so changing one adds and drops references,
 * while perceives and responses are borrowed pointers that are not freed here.
 */
#include "engine/ai/AIAgent.h"

#include "engine/ai/AgentManager.h"
#include "engine/ai/BehaviorEmpty.h"
#include "engine/ai/PerceiveEmpty.h"
#include "engine/ai/ResponseEmpty.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

namespace Qorv {

PerceiveEmpty AIAgent::Perceive::Empty;
BehaviorEmpty AIAgent::Behavior::Empty;
ResponseEmpty AIAgent::Response::Empty;

namespace {

Memory::Token& agentToken()
{
    static Memory::Token token(Memory::kScope, "AIAgent", Memory::kCategoryNone, 0);
    return token;
}

} // namespace

AIAgent::AIAgent()
{
    PushPerceive(Perceive::Empty);
    PushBehavior(Behavior::Empty);
    PushResponse(Response::Empty);
}

AIAgent::~AIAgent()
{
    // Comes before the releases: Disable needs the behaviour still in its slot, and a refused
    // removal must set mbBehaviorRemovalLost before _release decides whether to delete.
    if (mpManager)
        Disable();
    while (muBehaviorCount)
        _release(mapBehaviors[--muBehaviorCount]);
}

bool AIAgent::Enable(AgentManager* manager)
{
    if (manager == mpManager)
        return true;
    if (mpManager)
        Disable(); // never scheduled twice
    mpManager = manager;
    if (!manager)
        return true;
    bool scheduled = true;
    if (mpPerceive)
        scheduled &= manager->AddToManager(manager->GetPerceiveManager(), mpPerceive, this);
    if (AgentBehavior* behavior = GetBehavior())
        scheduled &= manager->AddToManager(manager->GetBehaviorManager(), behavior, this);
    if (mpResponse)
        scheduled &= manager->AddToManager(manager->GetResponseManager(), mpResponse, this);
    return scheduled;
}

void AIAgent::Disable()
{
    AgentManager* manager = mpManager;
    if (!manager)
        return;
    if (mpPerceive)
        manager->RemoveFromManager(manager->GetPerceiveManager(), mpPerceive, this);
    AgentBehavior* behavior = GetBehavior();
    // Refused only while the manager is updating and its removal queue is full. The flag is not
    // cleared again, so from then on _release deletes nothing for this agent.
    if (behavior && !manager->RemoveFromManager(manager->GetBehaviorManager(), behavior, this))
        mbBehaviorRemovalLost = true;
    if (mpResponse)
        manager->RemoveFromManager(manager->GetResponseManager(), mpResponse, this);
    mpManager = nullptr;
}

AIAgent::EExchange AIAgent::_exchange(ProcessManager& manager, Process* current, Process* next)
{
    if (current && !mpManager->RemoveFromManager(manager, current, this))
        return EExchange::kRefused;
    // The old process has been taken off by now, so kNotScheduled means that neither of the two
    // will run.
    return mpManager->AddToManager(manager, next, this) ? EExchange::kDone : EExchange::kNotScheduled;
}

bool AIAgent::SetPerceive(AgentPerceive& perceive)
{
    if (&perceive == mpPerceive)
        return true;
    const EExchange result =
        mpManager ? _exchange(mpManager->GetPerceiveManager(), mpPerceive, &perceive) : EExchange::kDone;
    if (result != EExchange::kRefused)
        mpPerceive = &perceive;
    return result == EExchange::kDone;
}

void AIAgent::PushPerceive(AgentPerceive& perceive)
{
    mpPreviousPerceive = mpPerceive;
    SetPerceive(perceive);
}

void AIAgent::PushResponse(AgentResponse& response)
{
    mpPreviousResponse = mpResponse;
    // Unlike SetPerceive, there is no check for the process already held: pushing the current
    // response again on an enabled agent removes it and adds it anew.
    if (mpManager && _exchange(mpManager->GetResponseManager(), mpResponse, &response) == EExchange::kRefused)
        return;
    mpResponse = &response;
}

bool AIAgent::SetBehavior(AgentBehavior& behavior)
{
    AgentBehavior* current = GetBehavior();
    if (current == &behavior)
        return true;
    const EExchange result =
        mpManager ? _exchange(mpManager->GetBehaviorManager(), current, &behavior) : EExchange::kDone;
    if (result == EExchange::kRefused)
    {
        Log::Warning("AIAgent", "behaviour not changed: the removal queue is full");
        return false;
    }
    // Counted up before the old one is let go, so that setting the current
    // behaviour again never deletes it.
    behavior.AddReference();
    if (current)
        _release(current);
    // An empty stack fills slot 0 and the count becomes 1; otherwise the top slot is overwritten
    // and the count stays.
    mapBehaviors[muBehaviorCount ? muBehaviorCount - 1 : muBehaviorCount++] = &behavior;
    return result == EExchange::kDone;
}

bool AIAgent::PushBehavior(AgentBehavior& behavior)
{
    AgentBehavior* current = GetBehavior();
    // Behavior::Empty is not replaceable and fills the single slot, so a push on a newly built
    // agent is refused here; SetBehavior can take its place.
    if (current && !current->IsReplaceable() && muBehaviorCount >= kStackCapacity)
    {
        Log::Warning("AIAgent", "behaviour stack full and its top is not replaceable");
        return false;
    }
    if (mpManager && _exchange(mpManager->GetBehaviorManager(), current, &behavior) == EExchange::kRefused)
        return false;
    if (current && current->IsReplaceable())
    {
        --muBehaviorCount;
        _release(current);
    }
    behavior.AddReference();
    mapBehaviors[muBehaviorCount++] = &behavior;
    return true;
}

void AIAgent::_release(AgentBehavior* behavior)
{
    if (!behavior->DropReference())
        return;
    if (mbBehaviorRemovalLost)
    {
        Log::Warning("AIAgent", "behaviour %p kept alive: it may still be scheduled", static_cast<void*>(behavior));
        return;
    }
    delete behavior;
}

// Because this is noexcept, a null result makes the new expression skip the constructor and yield
// null.
void* AIAgent::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &agentToken(), 16);
}

void AIAgent::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
