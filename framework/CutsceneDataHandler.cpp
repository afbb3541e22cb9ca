/*
 * Provides the handler's initialisation step, which has an empty body.
 */
#include "framework/CutsceneDataHandler.h"

void CutsceneDataHandler::Init()
{
}
