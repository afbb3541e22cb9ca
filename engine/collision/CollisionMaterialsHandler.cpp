#include "engine/collision/CollisionMaterialsHandler.h"

void CollisionMaterialsHandler::Init()
{
}
