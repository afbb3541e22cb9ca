/*
 * Copies the world pose of one cutscene track onto the controlled object at each step. Without a
 * cutscene, or once it has ended, Stuff returns false and leaves the object where it is.
 */
#include "framework/CCutsceneAttachController.h"

#include "engine/core/Quat.h"
#include "engine/core/Vector3.h"
#include "framework/CCutscene.h"
#include "framework/CLocatable.h"

CCutsceneAttachController::CCutsceneAttachController(CLocatable* controlled, CCutscene* cutscene, unsigned int bone)
    : CMotionController(controlled), mpCutscene(cutscene), muBone(bone)
{
}

bool CCutsceneAttachController::Stuff(float)
{
    if (!mpCutscene || mpCutscene->CutsceneHasEnded())
        return false;
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    mpCutscene->GetBonePos(muBone, pos);
    mpCutscene->GetBoneRot(muBone, rot);
    GetControlledOb()->SetControlPosRot(pos, rot);
    return true;
}
