/*
 * Advances two phases, turns them into a beam in the weapon's frame, rotates it by the stored pose
 * and compares it with the direction to the saucer. SetPose has to come before Update, which reads
 * the stored position and rotation.
 */
#include "game/weapons/CLaserProbe.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/VectorMath.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CParamBlockLaserSystem.h"

namespace {

constexpr float kProbePi = 3.14159265358979f;
constexpr float kProbeMinSquared = 0.001f;

} // namespace

CLaserProbe::~CLaserProbe() = default;

void CLaserProbe::SetPhases(float yawPhase, float pitchPhase)
{
    mfYawPhase = yawPhase;
    mfPitchPhase = pitchPhase;
}

void CLaserProbe::SetPose(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    mPosition = pos;
    mRotation = rot;
}

void CLaserProbe::Update(float dt)
{
    if (!mpParams)
        return;
    mfYawPhase += dt * mpParams->mfYawRate;
    while (mfYawPhase > 1.0f)
        mfYawPhase -= 1.0f;
    // Halved because a full swing spans twice the limit, while the rate was divided by the limit
    // once.
    mfPitchPhase += dt * mpParams->mfPitchRate * 0.5f;
    while (mfPitchPhase > 2.0f)
        mfPitchPhase -= 2.0f;
    mfYaw = 2.0f * kProbePi * mfYawPhase;
    // Folds the phase into a triangle: 0.5 and 1.5 both give 0.5, so the beam swings back instead
    // of jumping.
    float t = mfPitchPhase > 1.0f ? 2.0f - mfPitchPhase : mfPitchPhase;
    t = std::clamp(t, 0.0f, 1.0f);
    const float limit = mpParams->mfPitchAngleLimit;
    // With a limit of pi/4, t = 0 gives pi/4, 0.5 gives pi/2 and 1 gives 3pi/4.
    mfElevation = (kProbePi * 0.5f - limit) + t * 2.0f * limit;
    Qorv::Vector3 local;
    Qorv::muFromSphericalToVec(local, mfYaw, mfElevation, mpParams->mfBeamLength);
    Qorv::QuatRotateVector(mBeam, mRotation, local);

    // Cleared before the early returns below, so a missing, disabled or distant saucer leaves the
    // probe unlocked.
    mbLocked = false;
    CGameOidLocalAvatar* ufo = CSharedAvatarManager::Instance()->GetUfoAvatar();
    if (!ufo || !ufo->IsEnabled())
        return;
    Qorv::Vector3 at;
    ufo->GetProvidedPos(at);
    const Qorv::Vector3 d = at - mPosition;
    const float distance = Qorv::VectorLength(d);
    // The negated comparisons also reject NaN, and the lower bound keeps 1 / distance finite.
    if (!(distance < mpParams->mfBeamLength) || !(distance > 0.001f) || !(Qorv::Dot(mBeam, mBeam) > kProbeMinSquared))
        return;
    const float dot = Qorv::Dot(d * (1.0f / distance), Qorv::VectorNormalisedOrZ(mBeam));
    mbLocked = dot > kLockDot;
}
