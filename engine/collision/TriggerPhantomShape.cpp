#include "engine/collision/TriggerPhantomShape.h"

void TriggerPhantomShape::ProcessDeferredLeaves()
{
}
