/*
 * Loads the settings of a mesh and makes meshes from them. InitPropertyList binds the named
 * properties to one class-wide scratch record, _onPostStuff copies that record into the archetype
 * being loaded, and MakeVisual later hands the archetype to each new mesh. Since the scratch is
 * shared, the post-stuff step of one archetype has to run before the values of the next are read.
 */
#include "framework/CMeshArchetype.h"

#include "engine/core/PropertyList.h"
#include "engine/core/PropertyListRegistrant.h"
#include "engine/core/PropertyObjectFactory.h"
#include "engine/gfx/GfxObject.h"
#include "framework/CPropertyListHelper.h"
#include "framework/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CMeshArchetype::s_ClassInfo("CMeshArchetype");
CMeshArchetype::SScratch CMeshArchetype::sScratch;

namespace {

// Objects in one source file are constructed in the order they are defined, so the list exists
// before the registrant below receives its address.
Qorv::PropertyList sPropertyList;
Qorv::PropertyObjectFactory::ClassInfo sClassInfo("CMeshArchetype", CMeshArchetype::CreateOb,
                                                  CMeshArchetype::StaticPostStuff);
Qorv::PropertyListRegistrant sRegistrant("CMeshArchetype", CMeshArchetype::InitPropertyList, &sPropertyList);

} // namespace

void CMeshArchetype::InitPropertyList()
{
    using H = CPropertyListHelper;
    SScratch& s = sScratch;
    // The list keeps addresses inside the scratch record, so the record must stay where it is;
    // resetting it by assignment keeps them valid.
    H::Add(sPropertyList, H::kTypeBool, "Use Constant Color", &s.mbUseConstantColor);
    H::Add(sPropertyList, H::kTypeBool, "Use Constant Alpha", &s.mbUseConstantAlpha);
    H::Add(sPropertyList, H::kTypeBool, "Is a Billboard Object", &s.mbBillboard);
    H::Add(sPropertyList, H::kTypeBool, "Billboard Rotate Y Only", &s.mbBillboardYOnly);
    H::Add(sPropertyList, H::kTypeBool, "Disable Lighting", &s.mbDisableLighting);
    H::Add(sPropertyList, H::kTypeBool, "Disable Near Plane Fade", &s.mbNoNearPlaneFade);
    H::Add(sPropertyList, H::kTypeBool, "Disable Depth Write While Alpha", &s.mbNoDepthWriteAlpha);
    H::Add(sPropertyList, H::kTypeBool, "Fog Enabled", &s.mbFogEnabled);
    H::Add(sPropertyList, H::kTypeVector, "Scale", &s.mScale);
    H::Add(sPropertyList, H::kTypeBool, "Use Dynamic Shadow", &s.mbDynamicShadow);
    H::Add(sPropertyList, H::kTypeEnum, "LOD Scheme", &s.miLODScheme);
    H::Add(sPropertyList, H::kTypeAsset, "LOD0 asset", &s.mapLodAssets[0]);
    H::Add(sPropertyList, H::kTypeAsset, "LOD1 asset", &s.mapLodAssets[1]);
    H::Add(sPropertyList, H::kTypeAsset, "LOD2 asset", &s.mapLodAssets[2]);
    H::Add(sPropertyList, H::kTypeFloat, "LOD1 Start Dist", &s.mfLod1Distance);
    H::Add(sPropertyList, H::kTypeFloat, "LOD2 Start Dist", &s.mfLod2Distance);
    H::Add(sPropertyList, H::kTypeBool, "Share Materials", &s.mbShareMaterials);
}

CMeshArchetype::CMeshArchetype()
{
    mFadeParams = FadeObjectParams();
}

CMeshArchetype::~CMeshArchetype() = default;

const CRuntimeTypeInfo* CMeshArchetype::GetClassID() const
{
    return &s_ClassInfo;
}

void* CMeshArchetype::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CVisualArchetype::GetAs(classInfo);
}

CVisual* CMeshArchetype::MakeVisual() const
{
    CMesh* mesh = new CMesh();
    // Init reports success as 0. A mesh that fails is deleted here, so the caller gets either an
    // initialised mesh or null.
    if (mesh && mesh->Init(*this) != 0) {
        delete mesh;
        mesh = nullptr;
    }
    return mesh;
}

uint32_t CMeshArchetype::_onPostStuff()
{
    // The base step runs first, and its failure ends the load before any mesh setting is taken
    // over.
    const uint32_t result = CVisualArchetype::_onPostStuff();
    if (result != 0)
        return result;
    const SScratch& s = sScratch;
    mScale = s.mScale;
    meLODScheme = static_cast<CMesh::ELODScheme>(s.miLODScheme);
    // Only LODs 1 and 2 have a start distance to load; entry 0 is not touched here.
    mafLodDistance[1] = s.mfLod1Distance;
    mafLodDistance[2] = s.mfLod2Distance;
    for (unsigned int i = 0; i < kMaxLods; ++i)
        mapLodAssets[i] = s.mapLodAssets[i];
    // A gap ends the LODs: LOD 2 without LOD 1 is not used.
    muLodCount = 0;
    // With assets for LOD 0 and LOD 2 only, the loop stops at index 1 and the count is 1; without
    // LOD 0 it is 0.
    while (muLodCount < kMaxLods && mapLodAssets[muLodCount])
        ++muLodCount;
    // The options are ORed in, so bits that are already set survive, and an option that is off
    // clears nothing.
    muRenderFlags |= (s.mbShareMaterials ? kRenderShareMaterials : 0u) |
                     (s.mbDisableLighting ? kRenderDisableLighting : 0u) | (s.mbFogEnabled ? kRenderFogEnabled : 0u) |
                     (s.mbNoDepthWriteAlpha ? kRenderNoDepthWriteWhileAlpha : 0u) |
                     (s.mbDynamicShadow ? kRenderDynamicShadow : 0u);
    muGfxFlags |= (s.mbBillboard ? Qorv::GfxObject::kFlagBillboard : 0u) |
                  (s.mbBillboardYOnly ? Qorv::GfxObject::kFlagBillboardYOnly : 0u) |
                  (s.mbNoNearPlaneFade ? Qorv::GfxObject::kFlagNoNearPlaneFade : 0u);
    // The scratch goes back to its defaults so that a property absent from the next archetype does
    // not inherit this one's value. It must come last, because s refers to the same record.
    sScratch = SScratch();
    return 0;
}
