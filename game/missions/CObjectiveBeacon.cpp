#include "game/missions/CObjectiveBeacon.h"

#include "framework/motion/CForceAttachController.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CVisual.h"

CObjectiveBeacon::~CObjectiveBeacon()
{
    CVisual::DestroyObject(mpMesh);
    mpMesh = nullptr;
}

void CObjectiveBeacon::CreateMesh(CMeshArchetype* archetype)
{
    if (mpMesh || !archetype)
        return;
    mpMesh = archetype->MakeVisual();
}

void CObjectiveBeacon::AttachTo(CLocatable* target)
{
    if (mpTarget)
        Detach();
    if (!target)
        return;
    if (mpMesh)
    {
        // The motion manager owns the controller once it runs; a manager that
        // cannot take it deletes it, and the beacon then stays where it is.
        if (auto* controller = new CForceAttachController(mpMesh, target, false))
            controller->HandleAttachment();
        mpMesh->Enable();
    }
    mpTarget = target;
    mbEnabled = true;
}

void CObjectiveBeacon::Detach()
{
    if (!mpTarget)
        return;
    mpTarget = nullptr;
    if (mpMesh)
        mpMesh->Disable();
    mbEnabled = false;
}

// The flag follows the request even without a mesh, so that which beacon is
// shown stays known when the archetype made no visual.
void CObjectiveBeacon::_onEnable()
{
    if (mpMesh)
        mpMesh->Enable();
    mbEnabled = true;
}

void CObjectiveBeacon::_onDisable()
{
    if (mpMesh)
        mpMesh->Disable();
    mbEnabled = false;
}
