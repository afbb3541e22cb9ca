#include "engine/collision/CollisionMeshHandler.h"

void CollisionMeshHandler::Init()
{
}
