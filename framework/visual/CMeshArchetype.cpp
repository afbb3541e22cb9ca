/*
 * Loads mesh archetypes from level data and makes meshes from them. The property list writes to
 * the static sScratch rather than to the object, because its entries are bound to fixed addresses.
 * _onPostStuff then takes that record into the archetype, packs the separate bools into flag words
 * and counts the usable LOD assets. One record serves the whole class, so an archetype's
 * post-stuff step has to run before the next one's properties are read. MakeVisual passes the
 * archetype to a new CMesh, so it belongs after that step.
 */
#include "framework/visual/CMeshArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/visual/CMesh.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMeshArchetype, CVisualArchetype)
QORV_REGISTER_PROPERTY_LIST(CMeshArchetype)
CMeshArchetype::SScratch CMeshArchetype::sScratch;

void CMeshArchetype::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::EnumProperty;
    using Qorv::FloatProperty;
    using Qorv::VectorProperty;
    using Qorv::Game::AssetProperty;
    SScratch& s = sScratch;
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Use Constant Color", &s.mbUseConstantColor);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Use Constant Alpha", &s.mbUseConstantAlpha);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Is a Billboard Object", &s.mbBillboard);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Billboard Rotate Y Only", &s.mbBillboardYOnly);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Disable Lighting", &s.mbDisableLighting);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Disable Near Plane Fade", &s.mbNoNearPlaneFade);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Disable Depth Write While Alpha", &s.mbNoDepthWriteAlpha);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Fog Enabled", &s.mbFogEnabled);
    sPropertyList.AddNewPropertyAt(VectorProperty::kTypeId, "Scale", &s.mScale);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Use Dynamic Shadow", &s.mbDynamicShadow);
    // _onPostStuff casts this integer straight to ELODScheme, so the range given here has to
    // follow that enum.
    sPropertyList.AddNewEnumPropertyAt("LOD Scheme", &s.miLODScheme,
                                       Qorv::PropertyValues::Range(CMesh::kLODSchemeFixed, CMesh::kLODSchemeViewDepth),
                                       Qorv::Property::kTakeOthers);
    sPropertyList.AddNewAssetPropertyAt("LOD0 asset", &s.mapLodAssets[0], "RENDEROB");
    sPropertyList.AddNewAssetPropertyAt("LOD1 asset", &s.mapLodAssets[1], "RENDEROB");
    sPropertyList.AddNewAssetPropertyAt("LOD2 asset", &s.mapLodAssets[2], "RENDEROB");
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "LOD1 Start Dist", &s.mfLod1Distance);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "LOD2 Start Dist", &s.mfLod2Distance);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Share Materials", &s.mbShareMaterials);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CMeshArchetype", "a property type is not registered or a name repeats; not all "
                                             "properties are read");
}

CMeshArchetype::CMeshArchetype()
{
    mFadeParams = FadeObjectParams();
}

CMeshArchetype::~CMeshArchetype() = default;

CVisual* CMeshArchetype::MakeVisual() const
{
    CMesh* mesh = new CMesh();
    // Init reports success as 0. On any other result the mesh is deleted here, so the caller gets
    // either an initialised mesh or null, with nothing to clean up.
    if (mesh && mesh->Init(*this) != 0)
    {
        delete mesh;
        mesh = nullptr;
    }
    return mesh;
}

uint32_t CMeshArchetype::_onPostStuff()
{
    // The record is consumed whatever happens: one left behind by a failed
    // archetype would hand its models, freed with its level, to the next.
    const SScratch s = sScratch;
    // Reset before the base step runs, so that its early return also leaves a default record:
    // scale 1, no assets and both distances at 2000.
    sScratch = SScratch();
    const uint32_t result = CVisualArchetype::_onPostStuff();
    // On failure the archetype keeps the members it already had, and the base's code is passed up
    // unchanged.
    if (result != 0)
        return result;
    mScale = s.mScale;
    meLODScheme = static_cast<CMesh::ELODScheme>(s.miLODScheme);
    // Entry 0 keeps its default, as no start distance is read for LOD 0.
    mafLodDistance[1] = s.mfLod1Distance;
    mafLodDistance[2] = s.mfLod2Distance;
    for (unsigned int i = 0; i < kMaxLods; ++i)
        mapLodAssets[i] = s.mapLodAssets[i];
    // A gap ends the LODs: LOD 2 without LOD 1 is not used.
    muLodCount = 0;
    // The bound is tested first, so index 3 is never read. Assets in slots 0 and 2 only give a
    // count of 1, and an empty slot 0 gives 0 whatever follows it.
    while (muLodCount < kMaxLods && mapLodAssets[muLodCount])
        ++muLodCount;
    // The bits are added to those already set, none is cleared. Shared materials with fog, for
    // example, add 0x1 | 0x4 = 0x5.
    muRenderFlags |= (s.mbShareMaterials ? kRenderShareMaterials : 0u) |
                     (s.mbDisableLighting ? kRenderDisableLighting : 0u) | (s.mbFogEnabled ? kRenderFogEnabled : 0u) |
                     (s.mbNoDepthWriteAlpha ? kRenderNoDepthWriteWhileAlpha : 0u) |
                     (s.mbDynamicShadow ? kRenderDynamicShadow : 0u);
    muGfxFlags |= (s.mbBillboard ? Qorv::GfxObject::kFlagBillboard : 0u) |
                  (s.mbBillboardYOnly ? Qorv::GfxObject::kFlagBillboardYOnly : 0u) |
                  (s.mbNoNearPlaneFade ? Qorv::GfxObject::kFlagNoNearPlaneFade : 0u);
    return 0;
}
