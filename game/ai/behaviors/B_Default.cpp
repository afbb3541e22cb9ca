/*
 * Does nothing when started or run; Execute returns 0 and leaves the entry untouched.
 */
#include "game/ai/behaviors/B_Default.h"

#include "game/ai/GameAIProcess.h"

B_Default::B_Default() : B_Base(GameAIProcess::DefaultAIProcessParameters())
{}

uint32_t B_Default::Execute(Qorv::ProcessParameters&, float)
{
    return 0;
}

void B_Default::Start(Qorv::ProcessParameters&)
{}
