#pragma once
// The visual archetype of meshes: the LOD assets and switch distances, the
// render options and the scale of every mesh it makes.
#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisualArchetype.h"

namespace Qorv {
class RenderObject;
}

class CMeshArchetype : public CVisualArchetype
{
public:
    static constexpr unsigned int kMaxLods = 3;
    enum : uint32_t
    {
        kRenderShareMaterials = 0x1,
        kRenderDisableLighting = 0x2,
        kRenderFogEnabled = 0x4,
        kRenderNoDepthWriteWhileAlpha = 0x8,
        kRenderDynamicShadow = 0x10,
    };

    CMeshArchetype();
    QORV_PLACEABLE_CLASS(CMeshArchetype)
    ~CMeshArchetype() override;

    // A new mesh built from the archetype; null when it fails to initialise.
    CVisual* MakeVisual() const override;

    // The properties of the archetype being loaded, taken over (and reset)
    // by its post-stuff step.
    struct SScratch
    {
        bool mbUseConstantColor = false;                        // "Use Constant Color" (read, not used)
        bool mbUseConstantAlpha = false;                        // "Use Constant Alpha" (read, not used)
        bool mbBillboard = false;                               // "Is a Billboard Object"
        bool mbBillboardYOnly = false;                          // "Billboard Rotate Y Only"
        bool mbDisableLighting = false;                         // "Disable Lighting"
        bool mbNoNearPlaneFade = false;                         // "Disable Near Plane Fade"
        bool mbNoDepthWriteAlpha = false;                       // "Disable Depth Write While Alpha"
        bool mbFogEnabled = false;                              // "Fog Enabled"
        bool mbDynamicShadow = false;                           // "Use Dynamic Shadow"
        bool mbShareMaterials = false;                          // "Share Materials"
        Qorv::Vector3 mScale = Qorv::Vector3(1.0f, 1.0f, 1.0f); // "Scale"
        int32_t miLODScheme = CMesh::kLODSchemeViewDepth;       // "LOD Scheme"
        Qorv::RenderObject* mapLodAssets[kMaxLods] = {};        // "LOD0 asset" to "LOD2 asset"
        float mfLod1Distance = 2000.0f;                         // "LOD1 Start Dist"
        float mfLod2Distance = 2000.0f;                         // "LOD2 Start Dist"
    };
    static SScratch sScratch;
    QORV_CLASS_PROPERTY_LIST(CMeshArchetype)

    Qorv::Vector3 mScale = Qorv::Vector3(1.0f, 1.0f, 1.0f);
    CMesh::ELODScheme meLODScheme = CMesh::kLODSchemeViewDepth;
    Qorv::RenderObject* mapLodAssets[kMaxLods] = {};              // assets: not owned
    float mafLodDistance[kMaxLods] = {2000.0f, 2000.0f, 2000.0f}; // distance 0 is not used
    unsigned int muLodCount = 0;
    uint32_t muGfxFlags = 0;
    uint32_t muRenderFlags = 0;

protected:
    uint32_t _onPostStuff() override;
};
