/*
 * Ties a controller to the locatable it follows, unties it again, and blends two quaternions.
 * MotionUnfollowLeader ends only the listening; the ordering dependency stays with MotionManager
 * until the controller's slots are cleared.
 */
#include "framework/motion/MotionHelpers.h"

#include "engine/core/math/MathTrig.h"
#include "engine/core/math/Quat.h"
#include "framework/motion/CMotionController.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CLocatable.h"
#include "platform/Log.h"

bool MotionFollowLeader(CMotionController& controller, CLocatableListener& listener, CLocatable* leader)
{
    if (!leader)
    {
        Qorv::Log::Warning("Motion controller", "no leader to follow");
        controller.Kill();
        return false;
    }
    // The result is not tested: a refusal costs only the stepping order, while a missing listener
    // ends the controller.
    MotionManager::RegisterMotionDependency(&controller, leader);
    if (!leader->AddLocatableListener(&listener))
    {
        controller.Kill();
        return false;
    }
    return true;
}

void MotionUnfollowLeader(CLocatableListener& listener, CLocatable*& leader)
{
    if (!leader)
        return;
    leader->RemoveLocatableListener(&listener);
    leader = nullptr;
}

void MotionQuatInterp(Qorv::Quat& out, const Qorv::Quat& p, const Qorv::Quat& q, float t)
{
    float c = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
    float s = 1.0f;
    if (c < 0.0f)
    {
        c = -c;
        s = -1.0f;
    }
    float k0;
    float k1;
    // Near w = 0 the division by sinW breaks down, so plain weights serve: t = 0.25 gives k0 =
    // 0.75 and k1 = 0.25, or -0.25 after a sign flip.
    if (1.0f - c < 0.00001f)
    {
        k0 = 1.0f - t;
        k1 = s * t;
    }
    else
    {
        const float w = Qorv::TrigAcos(c);
        const float sinW = Qorv::TrigSin(w);
        k0 = Qorv::TrigSin((1.0f - t) * w) / sinW;
        k1 = s * Qorv::TrigSin(t * w) / sinW;
    }
    out = Qorv::Quat(k0 * p.x + k1 * q.x, k0 * p.y + k1 * q.y, k0 * p.z + k1 * q.z, k0 * p.w + k1 * q.w);
}
