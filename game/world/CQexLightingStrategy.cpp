/*
 * Answers lighting queries by filling the caller's light list from the lights that CLight keeps.
 * The object and position queries both end in CLight::GetClosestLights and pass on its result,
 * while the world query walks the enabled lights by category and caps what it takes. Three flags
 * from level data are only reported through getters: no query here tests them, so a caller that
 * wants them honoured has to ask first.
 */
#include "game/world/CQexLightingStrategy.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/gfx/render/LightList.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/visual/CLight.h"
#include "framework/visual/CMesh.h"

#include <cstddef>
#include <initializer_list>

QORV_DEFINE_RUNTIME_CLASS(CQexLightingStrategy)
QORV_REGISTER_PLACEABLE_FACTORY(CQexLightingStrategy)
QORV_REGISTER_PROPERTY_LIST(CQexLightingStrategy)

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CQexLightingStrategy::InitPropertyList()
{
    using Qorv::BoolProperty;
    sPropertyList.AddNewProperty(BoolProperty::kTypeId, "Object Lighting Enabled",
                                 offsetof(CQexLightingStrategy, mbObjectLighting));
    sPropertyList.AddNewProperty(BoolProperty::kTypeId, "World Lighting Enabled",
                                 offsetof(CQexLightingStrategy, mbWorldLighting));
    sPropertyList.AddNewProperty(BoolProperty::kTypeId, "Building Lighting Enabled",
                                 offsetof(CQexLightingStrategy, mbBuildingLighting));
}
#pragma GCC diagnostic pop

CQexLightingStrategy::~CQexLightingStrategy() = default;

void* CQexLightingStrategy::GetAs(const void* classInfo)
{
    // A request for CLightingStrategy needs the cast, because that second base sits at another
    // address in the object than this.
    if (classInfo == &s_ClassInfo)
        return this;
    if (classInfo == &CLightingStrategy::s_ClassInfo)
        return static_cast<CLightingStrategy*>(this);
    return CGameObject::GetAs(classInfo);
}

bool CQexLightingStrategy::FindLightsForObject(const CMesh* mesh, Qorv::LightList& list)
{
    Qorv::Vector3 position(0.0f, 0.0f, 0.0f);
    // A null mesh is treated as standing at the world origin.
    if (mesh)
        mesh->GetProvidedPos(position);
    return CLight::GetClosestLights(position, list);
}

bool CQexLightingStrategy::FindLightsAtPosition(const Qorv::Vector3& position, Qorv::LightList& list)
{
    return CLight::GetClosestLights(position, list);
}

bool CQexLightingStrategy::FindLightsForWorld(Qorv::LightList& list)
{
    unsigned int added = 0;
    for (CLight* light = CLight::GetFirstEnabled(CLight::LightCategoryGlobalAmbient);
         light && added < kWorldLightsPerGroup; light = light->GetNextEnabled(), ++added)
        list.AddLight(light->GetLight());
    // The count restarts, so at most eight lights are added in all. High-priority and normal
    // lights share this second count: after three high-priority lights there is room for one
    // normal light, after four for none.
    added = 0;
    for (CLight::ELightCategory category : {CLight::LightCategoryHighPriority, CLight::LightCategoryNormal})
        for (CLight* light = CLight::GetFirstEnabled(category); light && added < kWorldLightsPerGroup;
             light = light->GetNextEnabled(), ++added)
            list.AddLight(light->GetLight());
    return true;
}
