/*
 * Sends the human away from a point: the heading away from it, jittered at random, feeds a short
 * timed move run as a custom behaviour.
 */
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "game/ai/behaviors/B_MoveTimed.h"
#include "game/ai/human/CGameOidAIHuman.h"

namespace CGameOidAIHumanMoveAwayDetail {

constexpr float kMoveAwaySeconds = 0.6f;

} // namespace CGameOidAIHumanMoveAwayDetail

void CGameOidAIHuman::MoveAwayFrom(const Qorv::Vector3& point)
{
    float yaw = muGetYawFromHeadingVec(mPosition - point) + (Qorv::frand(2.0f) - 1.0f);
    // The jitter can carry the heading past half a turn; 3.5 wraps to about -2.78.
    if (yaw > Qorv::kPi)
        yaw -= Qorv::kTwoPi;
    else if (yaw < -Qorv::kPi)
        yaw += Qorv::kTwoPi;
    B_Base* move = new B_MoveTimed(yaw, CGameOidAIHumanMoveAwayDetail::kMoveAwaySeconds);
    if (!move)
        return;
    GotoCustomBehavior(move);
    move->Release(); // the creator's
}
