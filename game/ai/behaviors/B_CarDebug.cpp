/*
 * Takes the fast schedule parameters, but starting, stopping and running it do nothing; Execute
 * returns 0.
 */
#include "game/ai/behaviors/B_CarDebug.h"

#include "game/ai/GameAIProcess.h"

B_CarDebug::B_CarDebug() : B_Base(GameAIProcess::FastAIProcessParameters())
{}

uint32_t B_CarDebug::Execute(Qorv::ProcessParameters&, float)
{
    return 0;
}

void B_CarDebug::Start(Qorv::ProcessParameters&)
{}

void B_CarDebug::Stop(Qorv::ProcessParameters&)
{}
