#pragma once
// One brain-battle target as drawn: a mesh from a target archetype, drawn in
// the last render phase with its depth pulled toward the camera and no depth
// test, so it shows over the scene. Made with the battle, enabled only while
// its target is alive.
#include <cstdint>

#include "engine/core/memory/Memory.h"
#include "framework/visual/CMesh.h"

class CBrainBattleMesh : public CMesh
{
public:
    static constexpr int kRenderPhase = 4;
    static constexpr float kDepthBias = -1.0f;

    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    CBrainBattleMesh() = default;
    ~CBrainBattleMesh() override;

    // CMesh::Init, then the depth-bias shader with depth test off and depth
    // write on. 0, or -1 when the graphics object could not be made.
    uint32_t InitTarget(const CMeshArchetype& archetype);
    int GetRenderPhase() override { return kRenderPhase; }

private:
    // The shader reads the bias through a pointer while the mesh draws.
    float mfDepthBias = kDepthBias;
};
