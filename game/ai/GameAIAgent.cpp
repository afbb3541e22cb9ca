/*
 * Builds the agent whose owner and driven actor are one AI actor.
 */
#include "game/ai/GameAIAgent.h"

#include "game/ai/CGameOidAI.h"

GameAIAgent::GameAIAgent(CGameOidAI* owner) : mpOwner(owner), mpActor(owner)
{}
