#pragma once
// An AI agent: a perceive, a behaviour and a response process, scheduled on an
// agent manager's three process managers while the agent is enabled, with the
// agent itself as the processes' data. Behaviours are shared and counted; an
// agent releases the behaviours it holds when it changes them or dies.
#include <cstddef>
#include <cstdint>

namespace Qorv {

class AgentBehavior;
class AgentManager;
class AgentPerceive;
class AgentResponse;
class BehaviorEmpty;
class PerceiveEmpty;
class ProcessManager;
class Process;
class ResponseEmpty;

class AIAgent
{
public:
    struct Perceive
    {
        static PerceiveEmpty Empty;
    };
    struct Behavior
    {
        static BehaviorEmpty Empty;
    };
    struct Response
    {
        static ResponseEmpty Empty;
    };

    AIAgent();
    virtual ~AIAgent();
    AIAgent(const AIAgent&) = delete;
    AIAgent& operator=(const AIAgent&) = delete;

    // False when the manager's schedule had no room for one of the processes:
    // that one does not run until the agent is enabled again. The manager
    // warns once per update; the caller names the agent's owner.
    bool Enable(AgentManager* manager);
    void Disable();
    bool IsEnabled() const { return mpManager != nullptr; }

    // False when the new process is not on the schedule of an enabled agent:
    // the schedule had no room for it (it is held all the same), or, for a
    // behaviour, the old one's removal could not be queued (nothing changed).
    bool SetPerceive(AgentPerceive& perceive);
    void PushPerceive(AgentPerceive& perceive); // remembers the current one as the previous
    void PushResponse(AgentResponse& response); // likewise
    // Takes a reference on the behaviour and lets go of the one held. Setting
    // the held one again changes nothing. Nothing changes either when the old
    // behaviour's removal could not be queued: deleting it would leave the
    // schedule pointing at freed memory.
    bool SetBehavior(AgentBehavior& behavior);
    // False when the current behaviour is not replaceable (the stack holds one).
    bool PushBehavior(AgentBehavior& behavior);

    AgentBehavior* GetBehavior() const { return muBehaviorCount ? mapBehaviors[muBehaviorCount - 1] : nullptr; }
    AgentPerceive* GetPerceive() const { return mpPerceive; }
    AgentResponse* GetResponse() const { return mpResponse; }
    AgentPerceive* GetPreviousPerceive() const { return mpPreviousPerceive; }
    AgentResponse* GetPreviousResponse() const { return mpPreviousResponse; }
    AgentManager* GetManager() const { return mpManager; }

    static void* operator new(size_t size) noexcept; // "AIAgent" token; null when out of memory
    static void operator delete(void* block);

private:
    static constexpr uint32_t kStackCapacity = 1;

    enum class EExchange
    {
        kDone,
        kNotScheduled, // changed, but the new process found no room
        kRefused,      // unchanged: the old one's removal could not be queued
    };

    EExchange _exchange(ProcessManager& manager, Process* current, Process* next);
    void _release(AgentBehavior* behavior);

    AgentManager* mpManager = nullptr;
    AgentBehavior* mapBehaviors[kStackCapacity] = {};
    uint32_t muBehaviorCount = 0;
    AgentPerceive* mpPerceive = nullptr;
    AgentResponse* mpResponse = nullptr;
    AgentPerceive* mpPreviousPerceive = nullptr;
    AgentResponse* mpPreviousResponse = nullptr;
    bool mbBehaviorRemovalLost = false; // a removal was refused: never delete that behaviour
};

} // namespace Qorv
