#include "game/ai/behaviors/A_MoveSmart.h"

#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Scalar.h"
#include "game/ai/AIAiming.h"

namespace {

// The angle between two yaws, the short way round, whatever turns either holds.
float AngleApart(float a, float b)
{
    return std::fabs(std::remainder(a - b, Qorv::kTwoPi));
}

} // namespace

void A_MoveSmart::Execute(CGameOidAIHuman* human, int subState, const Qorv::Vector3& point)
{
    Qorv::Vector3 at;
    human->GetProvidedPos(at);
    Execute(human, subState, Qorv::muGetYawFromHeadingVec(point - at));
}

void A_MoveSmart::Execute(CGameOidAIHuman* human, int subState, float yaw)
{
    // Backing up walks away from the faced yaw: test the way it goes.
    const float testYaw = subState == CGameOidAI::kMovingBackup ? AIWrapAngle(yaw + Qorv::kPi) : yaw;
    float avoidYaw = 0.0f;
    switch (meMode)
    {
        case kModeNormal:
            if (mStuckTimer.HasExpired())
                muGoAroundCount = 0;
            if (_isObstructed(human, testYaw, avoidYaw))
                _goWaitToGoAround(avoidYaw);
            break;
        case kModeWaiting:
            if (!_isObstructed(human, testYaw, avoidYaw))
                _goNormal();
            else if (mWaitTimer.HasExpired())
                _goAround(avoidYaw);
            break;
        case kModeGoingAround:
            if (mGoAroundTimer.HasExpired())
                _goNormal();
            break;
    }
    switch (meMode)
    {
        case kModeNormal:
            human->AIDesireMove(subState, yaw);
            break;
        case kModeWaiting:
            break;
        case kModeGoingAround:
            mStuckTimer.Restart();
            if (_isObstructed(human, mfGoAroundYaw, avoidYaw, false))
                _goAround(avoidYaw);
            // Going around runs forwards, also for one that was backing up.
            human->AIDesireMove(subState == CGameOidAI::kMovingBackup ? CGameOidAI::kMovingRun : subState,
                                mfGoAroundYaw);
            break;
    }
}

uint32_t A_MoveSmart::GetStuckFactor()
{
    if (mStuckTimer.HasExpired())
        muGoAroundCount = 0;
    return muGoAroundCount;
}

bool A_MoveSmart::_isObstructed(const CGameOidAIHuman* human, float yaw, float& avoidYaw, bool wantedWay)
{
    float pushYaw = 0.0f;
    if (human->GetMovementObstructed(pushYaw))
    {
        // Slide along the wall the quarter nearer the wanted way, and hold that
        // quarter while the body stays pressed: choosing afresh each step lets a
        // push that wobbles about head-on swing the human back and forth.
        if (!mbPressed)
        {
            const float lower = AngleApart(pushYaw - Qorv::kHalfPi, yaw);
            const float upper = AngleApart(pushYaw + Qorv::kHalfPi, yaw);
            if (std::fabs(lower - upper) > kSideTieTolerance)
                mbPushSide = lower < upper;
            mbPressed = true;
        }
        avoidYaw = AIWrapAngle(mbPushSide ? pushYaw - Qorv::kHalfPi : pushYaw + Qorv::kHalfPi);
        return true;
    }
    mbPressed = false;
    Qorv::Vector3 at;
    human->GetProvidedPos(at);
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, yaw);
    // The wanted way turns with the actor's every step: its probe is budgeted
    // by the ground the actor covers. A go-around's way is a new way: probed.
    const Qorv::Vector3 point = at + heading * kProbeAhead;
    const int32_t ground = wantedWay ? mGroundChecker.CheckGroundAhead(point, at) : mGroundChecker.CheckGround(point);
    const bool blocked =
        human->CanSwim() ? ground == CSolidGroundChecker::kNoGround : ground != CSolidGroundChecker::kSolidGround;
    if (!blocked)
        return false;
    if (mSideTimer.HasExpired())
    {
        mbSide = AIRandomBelowOne() < 0.5f;
        mSideTimer.Restart();
    }
    avoidYaw = AIWrapAngle(mbSide ? yaw - kAvoidAngle : yaw + kAvoidAngle);
    return true;
}

void A_MoveSmart::_goWaitToGoAround(float yaw)
{
    meMode = kModeWaiting;
    mWaitTimer.Restart();
    if (mWaitTimer.muDuration == 0)
        _goAround(yaw);
}

void A_MoveSmart::_goAround(float yaw)
{
    meMode = kModeGoingAround;
    mGoAroundTimer.Restart();
    mfGoAroundYaw = yaw;
    ++muGoAroundCount;
}
