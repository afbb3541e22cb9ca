#include "framework/CMeshArchetype.h"

#include "engine/gfx/GfxObject.h"
#include "framework/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CMeshArchetype::s_ClassInfo("CMeshArchetype");
CMeshArchetype::SScratch CMeshArchetype::sScratch;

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
    if (mesh && mesh->Init(*this) != 0) {
        delete mesh;
        mesh = nullptr;
    }
    return mesh;
}

uint32_t CMeshArchetype::_onPostStuff()
{
    const uint32_t result = CVisualArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // A gap ends the LODs: LOD 2 without LOD 1 is not used.
    muLodCount = 0;
    while (muLodCount < kMaxLods && mapLodAssets[muLodCount])
        ++muLodCount;
    const SScratch& s = sScratch;
    muRenderFlags |= (s.mbShareMaterials ? kRenderShareMaterials : 0u) |
                     (s.mbDisableLighting ? kRenderDisableLighting : 0u) | (s.mbFogEnabled ? kRenderFogEnabled : 0u) |
                     (s.mbNoDepthWriteAlpha ? kRenderNoDepthWriteWhileAlpha : 0u) |
                     (s.mbDynamicShadow ? kRenderDynamicShadow : 0u);
    muGfxFlags |= (s.mbBillboard ? Qorv::GfxObject::kFlagBillboard : 0u) |
                  (s.mbBillboardYOnly ? Qorv::GfxObject::kFlagBillboardYOnly : 0u) |
                  (s.mbNoNearPlaneFade ? Qorv::GfxObject::kFlagNoNearPlaneFade : 0u);
    return 0;
}
