#pragma once
// The light cone under the saucer's hatch: a mesh whose shader animation is
// driven by how far the cone has opened, so its look follows the progress
// alone. It opens and closes over "Open/Close Duration (sec)" and hides
// itself once closed.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"

class CUFOHatchConeMeshArchtype : public CMeshArchetype
{
public:
    CUFOHatchConeMeshArchtype() = default;
    ~CUFOHatchConeMeshArchtype() override;
    QORV_PLACEABLE_CLASS(CUFOHatchConeMeshArchtype)
    QORV_CLASS_PROPERTY_LIST(CUFOHatchConeMeshArchtype)

    // A hatch cone; null when its mesh fails to initialise.
    CVisual* MakeVisual() const override;

    float mfOpenCloseDuration = 0.5f; // "Open/Close Duration (sec)"
};

class CUFOHatchConeMesh : public CMesh
{
public:
    enum EState : int
    {
        kClosed = 0,
        kOpening = 1,
        kOpen = 2,
        kClosing = 3,
    };

    CUFOHatchConeMesh() = default;
    ~CUFOHatchConeMesh() override;
    QORV_RUNTIME_CLASS(CUFOHatchConeMesh)

    // The mesh, then the shader animation held still at 0; the cone starts
    // closed and disabled. 0, or the mesh's failure.
    uint32_t Init(const CUFOHatchConeMeshArchtype& archetype);
    // Unless open, the cone opens; enable also shows the mesh.
    void Open(bool enable);
    // Unless closed, the cone closes (from where it is).
    void Close();
    // The mesh's step, then the progress toward open or closed.
    void PreRenderUpdate(float dt) override;

    EState GetState() const { return meState; }
    float GetProgress() const { return mfProgress; }

private:
    const CUFOHatchConeMeshArchtype* mpConeArchetype = nullptr;
    EState meState = kClosed;
    float mfProgress = 0.0f;
    float mfRate = 0.0f; // per s; 0 for a duration of 0 (the cone snaps)
};
