#include "game/player/CCameraHandoffQex.h"

#include "framework/camera/CameraManager.h"

#include <algorithm>

void CCameraHandoffQex::StartCameraHandoff(unsigned int context, float seconds, unsigned int flags, CCamera* from,
                                           CCamera* to, const SCameraData& viewData, void* userData)
{
    bool reversal = false;
    float progress = 0.0f;
    // The interrupted blend was not ended: its cameras and times are still here.
    if ((flags & kFlagInterrupt) && IsRunning())
    {
        if (from == mpTo && to == mpFrom)
        {
            reversal = true;
            progress = mfDuration > 0.0f ? std::clamp(mfElapsed / mfDuration, 0.0f, 1.0f) : 1.0f;
        }
        else if ((muFlags & kFlagKeepOldLive) && mpFrom)
        {
            // Its end, which would have let the old camera go, was skipped.
            CameraManager::SetInactiveInContext(mpFrom, context);
        }
    }
    CCameraHandoff::StartCameraHandoff(context, seconds, flags, from, to, viewData, userData);
    if (reversal)
    {
        muFlags &= ~kFlagInterrupt;
        mfElapsed = (1.0f - progress) * seconds;
    }
}

bool CCameraHandoffQex::UpdateCameraHandoff(float dt)
{
    // A reversed blend resumes at (1 - p) x duration: the ticks that made p,
    // summed again, can fall short of the duration by a rounding step and
    // would cost a whole extra tick. A blend that close to its end is done.
    constexpr float kEndSlack = 1e-5f; // of the duration: far below any tick
    if (mfDuration > 0.0f && mfElapsed >= 0.0f && mfElapsed + dt >= mfDuration * (1.0f - kEndSlack))
    {
        mfElapsed = mfDuration;
        dt = 0.0f;
    }
    return CCameraHandoff::UpdateCameraHandoff(dt);
}

void CCameraHandoffQex::EndCameraHandoff(unsigned int context, unsigned int nextFlags)
{
    if (nextFlags & kFlagInterrupt)
        return;
    CCameraHandoff::EndCameraHandoff(context, nextFlags);
}

bool CCameraHandoffQex::OnCameraRemove(const CCamera* camera) const
{
    return CCameraHandoff::OnCameraRemove(camera);
}
