#pragma once
// The game's lighting policy, placed once in a level: objects take the
// nearest placed lights at their position, the world takes the global
// ambient lights and then the high-priority and ordinary ones in list order.
#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CLightingStrategy.h"

class CQexLightingStrategy : public CGameObject, public CLightingStrategy
{
public:
    // Lights of each group FindLightsForWorld takes.
    static constexpr unsigned int kWorldLightsPerGroup = 4;

    CQexLightingStrategy() = default;
    ~CQexLightingStrategy() override;

    QORV_PLACEABLE_CLASS(CQexLightingStrategy)
    QORV_CLASS_PROPERTY_LIST(CQexLightingStrategy)

    bool IsWorldLightingEnabled() const override { return mbWorldLighting; }
    bool IsObjectLightingEnabled() const override { return mbObjectLighting; }
    bool FindLightsForObject(const CMesh* mesh, Qorv::LightList& list) override;
    bool FindLightsForWorld(Qorv::LightList& list) override;
    virtual bool IsBuildingLightingEnabled() const { return mbBuildingLighting; }
    virtual bool FindLightsAtPosition(const Qorv::Vector3& position, Qorv::LightList& list);

    bool mbObjectLighting = false;   // "Object Lighting Enabled"
    bool mbWorldLighting = false;    // "World Lighting Enabled"
    bool mbBuildingLighting = false; // "Building Lighting Enabled"
};
