/*
 * The shadows' hook before the physics update; its body is empty.
 */
#include "framework/CDynamicShadow.h"

void CDynamicShadow::PrePhysicsUpdate(float)
{
}
