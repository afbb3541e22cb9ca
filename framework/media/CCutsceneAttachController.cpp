/*
 * Puts a controlled object at the position and rotation of one cutscene bone whenever Stuff is
 * called, reading both through the cutscene's getters.
 */
#include "framework/media/CCutsceneAttachController.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/media/CCutscene.h"
#include "framework/object/CLocatable.h"

CCutsceneAttachController::CCutsceneAttachController(CLocatable* controlled, CCutscene* cutscene, unsigned int bone)
    : CMotionController(controlled), mpCutscene(cutscene), muBone(bone)
{}

bool CCutsceneAttachController::Stuff(float)
{
    // Returning false once the cutscene has ended is what ends the hold.
    if (!mpCutscene || mpCutscene->CutsceneHasEnded())
        return false;
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    mpCutscene->GetBonePos(muBone, pos);
    mpCutscene->GetBoneRot(muBone, rot);
    GetControlledOb()->SetControlPosRot(pos, rot);
    return true;
}
