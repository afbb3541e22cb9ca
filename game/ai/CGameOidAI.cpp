#include "game/ai/CGameOidAI.h"

#include "engine/core/system/CallTrace.h"
#include "game/ai/AIManager.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/P_Default.h"
#include "game/ai/P_FocusObject.h"
#include "game/ai/behaviors/B_Default.h"
#include "platform/Log.h"

CGameOidAI::CGameOidAI() : mpAgent(new GameAIAgent(this))
{
    if (!mpAgent)
    {
        Qorv::Log::Error("AI", "no memory for an AI actor's agent: the actor will not think");
        return;
    }
    mpAgent->SetBehavior(GameAIProcess::Behavior::Default());
    mpAgent->SetPerceive(GameAIProcess::Perceive::Default());
}

CGameOidAI::~CGameOidAI()
{
    delete mpAgent; // off the schedule before its processes go
    delete mpFocusProcess;
}

void CGameOidAI::_enableAgent()
{
    Qorv::AgentManager* manager = AIManager::spInstance;
    if (!mpAgent || !manager)
        return;
    if (!mpAgent->Enable(manager))
        Qorv::Log::Warning("AI", "%s is not on the AI schedule: it is full", _getAIName());
}

void CGameOidAI::_disableAgent()
{
    if (mpAgent)
        mpAgent->Disable();
}

void CGameOidAI::SetOverrideHostile(CGameOid* object, bool fleeFromGorbo)
{
    P_FocusObject* previous = mpFocusProcess;
    mpFocusProcess = nullptr;
    Qorv::AgentPerceive* next = &GameAIProcess::Perceive::Default();
    if (object)
    {
        mpFocusProcess = new P_FocusObject;
        if (!mpFocusProcess)
            Qorv::Log::Error("AI", "no memory for the forced target of %s", _getAIName());
        else
        {
            mpFocusProcess->SetFocusObject(object);
            mpFocusProcess->SetFleeFromGorbo(fleeFromGorbo);
            next = mpFocusProcess;
        }
    }
    if (!mpAgent)
    {
        delete previous;
        return;
    }
    if (!mpAgent->SetPerceive(*next))
        Qorv::Log::Warning("AI", "the new perception of %s is not on the AI schedule", _getAIName());
    if (previous && mpAgent->GetPerceive() == previous)
    {
        // Its removal could not be queued, so the schedule still runs it: keep it.
        delete mpFocusProcess;
        mpFocusProcess = previous;
        return;
    }
    delete previous;
}

void CGameOidAI::UpdateAIState()
{
    Qorv::CallTrace::Record("CGameOidAI::UpdateAIState");
}

void CGameOidAI::SetDebugBehavior()
{
    static bool sbReported = false;
    if (!sbReported)
    {
        sbReported = true;
        Qorv::Log::Info("AI", "the debug behaviour is not built yet: a debug request drives no actor");
    }
    Qorv::CallTrace::Record("CGameOidAI::SetDebugBehavior");
}
