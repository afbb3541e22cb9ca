/*
 * Gives a frightened human one request per step: surprise, cower, look-around or run, in that
 * order of precedence. The timers and the two flags carry the choice from one step to the next.
 */
#include "game/ai/behaviors/A_Flee.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/human/CGameOidAIHuman.h"

void A_Flee::Execute(CGameOidAIHuman* human, const Qorv::Vector3& from)
{
    Qorv::Vector3 at;
    human->GetProvidedPos(at);
    if (mbSurprisePending)
    {
        mbSurprisePending = false;
        human->AIDesireSurprise(Qorv::muGetYawFromHeadingVec(from - at));
        return;
    }
    const Qorv::Vector3 away = at - from;
    const float leash = human->GetLeashDistance();
    // Squared lengths are compared: with a leash of 10, an offset of (8, 0, 8) gives 128 against
    // 100.
    if (Qorv::Dot(away, away) > leash * leash)
        mCowerTimer.Restart();
    // A human that keeps running into things may give up and cower.
    if (mMover.GetStuckFactor() > 1 && mCowerRollTimer.HasExpired())
    {
        // Restarted before the draw, so a failed roll uses up its turn too.
        mCowerRollTimer.Restart();
        if (Qorv::frand(1.0f) < human->GetCowerChance())
            mCowerTimer.Restart();
    }
    if (!mCowerTimer.HasExpired())
    {
        human->AIDesireCower();
        mbWasCowering = true;
        return;
    }
    if (mbWasCowering)
    {
        human->AIDesireCowerLookaround();
        mbWasCowering = false;
        return;
    }
    mMover.Execute(human, CGameOidAI::kMovingRunFear, Qorv::muGetYawFromHeadingVec(away));
}
