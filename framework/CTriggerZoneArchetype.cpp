#include "framework/CTriggerZoneArchetype.h"

CTriggerZoneArchetype::~CTriggerZoneArchetype() = default;

void* CTriggerZoneArchetype::CreateOb()
{
    return CreateObOf<CTriggerZoneArchetype>();
}

bool CTriggerZoneArchetype::StaticPostStuff(void* object)
{
    return StaticPostStuffOf<CTriggerZoneArchetype>(object);
}

CGameObject* CTriggerZoneArchetype::_makeObject()
{
    return new CTriggerZone();
}
