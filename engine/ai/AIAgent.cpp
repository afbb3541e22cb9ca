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
    if (mpManager)
        Disable();
    while (muBehaviorCount)
        _release(mapBehaviors[--muBehaviorCount]);
}

void AIAgent::Enable(AgentManager* manager)
{
    if (manager == mpManager)
        return;
    if (mpManager)
        Disable(); // never scheduled twice
    mpManager = manager;
    if (!manager)
        return;
    if (mpPerceive)
        manager->AddToManager(manager->GetPerceiveManager(), mpPerceive, this);
    if (AgentBehavior* behavior = GetBehavior())
        manager->AddToManager(manager->GetBehaviorManager(), behavior, this);
    if (mpResponse)
        manager->AddToManager(manager->GetResponseManager(), mpResponse, this);
}

void AIAgent::Disable()
{
    AgentManager* manager = mpManager;
    if (!manager)
        return;
    if (mpPerceive)
        manager->RemoveFromManager(manager->GetPerceiveManager(), mpPerceive, this);
    AgentBehavior* behavior = GetBehavior();
    if (behavior && !manager->RemoveFromManager(manager->GetBehaviorManager(), behavior, this))
        mbBehaviorRemovalLost = true;
    if (mpResponse)
        manager->RemoveFromManager(manager->GetResponseManager(), mpResponse, this);
    mpManager = nullptr;
}

bool AIAgent::_exchange(ProcessManager& manager, Process* current, Process* next)
{
    if (current && !mpManager->RemoveFromManager(manager, current, this))
        return false;
    if (!mpManager->AddToManager(manager, next, this))
        Log::Warning("AIAgent", "process %p is not scheduled: the addition queue is full", static_cast<void*>(next));
    return true;
}

void AIAgent::SetPerceive(AgentPerceive& perceive)
{
    if (mpManager && !_exchange(mpManager->GetPerceiveManager(), mpPerceive, &perceive))
        return;
    mpPerceive = &perceive;
}

void AIAgent::PushPerceive(AgentPerceive& perceive)
{
    mpPreviousPerceive = mpPerceive;
    SetPerceive(perceive);
}

void AIAgent::PushResponse(AgentResponse& response)
{
    mpPreviousResponse = mpResponse;
    if (mpManager && !_exchange(mpManager->GetResponseManager(), mpResponse, &response))
        return;
    mpResponse = &response;
}

bool AIAgent::SetBehavior(AgentBehavior& behavior)
{
    AgentBehavior* current = GetBehavior();
    if (mpManager && !_exchange(mpManager->GetBehaviorManager(), current, &behavior))
    {
        Log::Warning("AIAgent", "behaviour not changed: the removal queue is full");
        return false;
    }
    // Counted up before the old one is let go, so that setting the current
    // behaviour again never deletes it.
    behavior.AddReference();
    if (current)
        _release(current);
    mapBehaviors[muBehaviorCount ? muBehaviorCount - 1 : muBehaviorCount++] = &behavior;
    return true;
}

bool AIAgent::PushBehavior(AgentBehavior& behavior)
{
    AgentBehavior* current = GetBehavior();
    if (current && !current->IsReplaceable() && muBehaviorCount >= kStackCapacity)
    {
        Log::Warning("AIAgent", "behaviour stack full and its top is not replaceable");
        return false;
    }
    if (mpManager && !_exchange(mpManager->GetBehaviorManager(), current, &behavior))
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

void* AIAgent::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &agentToken(), 16);
}

void AIAgent::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
