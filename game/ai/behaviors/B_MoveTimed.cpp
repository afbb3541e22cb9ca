/*
 * Sends a human along a fixed yaw until the game clock has run the given time past Begin, then
 * reports to the actor that it is done. An actor that is not human gets no move request, but its
 * time still runs out.
 */
#include "game/ai/behaviors/B_MoveTimed.h"

#include "engine/ai/ProcessParameters.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"

// 1.5 seconds become 1500 ms; zero or negative seconds become 0, so the first Step already ends
// the behaviour.
B_MoveTimed::B_MoveTimed(float yaw, float seconds)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()),
      mfYaw(yaw),
      muStart(CGameTimer::GetMilliseconds() - CGameOidProp::kLongAgoMs),
      muDuration(seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0u)
{}

B_MoveTimed::~B_MoveTimed() = default;

uint32_t B_MoveTimed::Execute(Qorv::ProcessParameters& entry, float)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    if (CGameOidAI* actor = agent ? agent->GetOwner() : nullptr)
        Step(actor);
    return 0;
}

void B_MoveTimed::Start(Qorv::ProcessParameters&)
{
    Begin();
}

void B_MoveTimed::Begin()
{
    muStart = CGameTimer::GetMilliseconds();
}

void B_MoveTimed::Step(CGameOidAI* actor)
{
    // Begun at 10000 with a duration of 1500, it is done from 11500 on.
    if (CGameTimer::GetMilliseconds() - muStart >= muDuration)
    {
        actor->BehaviorDone(this);
        return;
    }
    if (auto* human = static_cast<CGameOidAIHuman*>(actor->GetAs(&CGameOidAIHuman::s_ClassInfo)))
        human->AIDesireMove(2, mfYaw);
}
