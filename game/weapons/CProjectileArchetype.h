#pragma once
// Projectile archetypes. A least body: the mind-bullet archetype exists so
// that levels placing it load and blocks can refer to it; it makes nothing yet.
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

class CMindBulletArchetype : public CObjectArchetype
{
public:
    CMindBulletArchetype() = default;
    QORV_PLACEABLE_CLASS(CMindBulletArchetype)
    ~CMindBulletArchetype() override;
};
