/*
 * Global effect list calls, both with empty bodies.
 */
#include "framework/CEffect.h"

void CEffect::InitGlobalLists()
{
}

void CEffect::PurgeFireAndForgets()
{
}
