#pragma once
// The navigation meshes of the level, each with the centre of its waypoints'
// box. The table holds 128 meshes; a mesh beyond it is refused and logged.
#include <cstdint>

#include "engine/core/math/Vector3.h"

class CNavigationMesh;

class NavigationManager
{
public:
    static constexpr uint32_t kMaxMeshes = 128;

    struct SNavMeshInfo
    {
        CNavigationMesh* mpMesh = nullptr;
        Qorv::Vector3 mCentre{0.0f, 0.0f, 0.0f};
    };

    // False (logged) when the table is full.
    static bool RegisterNavigationMesh(CNavigationMesh* mesh);
    // Forgets every mesh.
    static void Clear();
    static uint32_t GetMeshCount() { return suMeshCount; }
    // Every registered mesh's waypoints, while gbNewDebug_Render_NavigationMeshes is set.
    static void DebugRender();
    // Debug shapes are drawn in the current camera's view.
    static void LoadDebugView();
    static const SNavMeshInfo& GetMeshInfo(uint32_t i) { return saMeshes[i]; }

private:
    static SNavMeshInfo saMeshes[kMaxMeshes];
    static uint32_t suMeshCount;
};
