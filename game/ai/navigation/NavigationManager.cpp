/*
 * Keeps the level's navigation meshes in a fixed table, with entries 0 to suMeshCount - 1 in use.
 * Registering appends an entry and works out its centre once; Clear empties the table without
 * deleting the meshes. Debug drawing runs from the table through each mesh to its waypoints, and
 * each waypoint calls back into LoadDebugView for its matrices.
 */
#include "game/ai/navigation/NavigationManager.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/view/Camera.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "platform/Log.h"

NavigationManager::SNavMeshInfo NavigationManager::saMeshes[NavigationManager::kMaxMeshes];
uint32_t NavigationManager::suMeshCount = 0;

bool NavigationManager::RegisterNavigationMesh(CNavigationMesh* mesh)
{
    if (suMeshCount >= kMaxMeshes)
    {
        Qorv::Log::Error("AI", "navigation mesh \"%s\" refused: the level already has %u meshes",
                         mesh ? mesh->GetName() : "", kMaxMeshes);
        return false;
    }
    SNavMeshInfo& info = saMeshes[suMeshCount];
    info.mpMesh = mesh;
    info.mCentre = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    // A null mesh or one without waypoints has no box, so it keeps the zero centre but still takes
    // up an entry.
    if (mesh && !mesh->GetWaypoints().empty())
    {
        Qorv::Vector3 minimum;
        Qorv::Vector3 maximum;
        mesh->CalculateBounds(minimum, maximum);
        // Minimum plus half the extent: an axis running from 2 to 10 gives 2 + 8 * 0.5 = 6.
        info.mCentre = minimum + (maximum - minimum) * 0.5f;
    }
    ++suMeshCount;
    return true;
}

void NavigationManager::Clear()
{
    Qorv::CallTrace::Record("NavigationManager::Clear");
    // Entries are wiped as well as the count, because GetMeshInfo does not compare its index with
    // the count.
    for (uint32_t i = 0; i < suMeshCount; ++i)
        saMeshes[i] = SNavMeshInfo();
    suMeshCount = 0;
}

void NavigationManager::DebugRender()
{
    if (!gbNewDebug_Render_NavigationMeshes)
        return;
    for (uint32_t i = 0; i < suMeshCount; ++i)
        if (const CNavigationMesh* mesh = saMeshes[i].mpMesh)
            for (CWaypoint* waypoint : mesh->GetWaypoints())
                waypoint->DebugRender();
}

void NavigationManager::LoadDebugView()
{
    Qorv::Camera* camera = Qorv::Camera::GetCurrentCamera();
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    if (!camera || !context)
        return;
    // The camera writes straight into the context's view matrix; without a camera or a context
    // both matrices stay as they were.
    camera->GetViewMatrix(context->GetMatrix(Qorv::RenderContext::kMatrixView));
    // Debug vertices are world positions: the view alone is the position matrix,
    // not the last drawn object's.
    context->SetWorldMatrix(Qorv::Matrix4::IDENTITY);
}
