/*
 * Holds an actor at a post, comparing its place with the post on each step and asking it either to
 * idle or to head back. The post and the facing come from the block, or from the actor itself at
 * Start when the block gives no post. Begin therefore has to run before Step for a guard without a
 * post of its own.
 */
#include "game/ai/behaviors/B_Guard.h"

#include "engine/ai/ProcessParameters.h"
#include "engine/collision/maths/MathUtil.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Guard.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"

B_Guard::B_Guard(const CParamBlockBehavior_Guard* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{
    if (block)
    {
        mPost = block->mGuardPosition;
        mfFacingYaw = block->mfFaceYaw;
    }
}

B_Guard::~B_Guard() = default;

bool B_Guard::CanSwitchFromAsDefault()
{
    return !(mpBlock && mpBlock->mbDontFight);
}

uint32_t B_Guard::Execute(Qorv::ProcessParameters& entry, float)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    if (CGameOidAI* actor = agent ? agent->GetOwner() : nullptr)
        Step(actor);
    return 0;
}

void B_Guard::Start(Qorv::ProcessParameters& entry)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    if (CGameOidAI* actor = agent ? agent->GetOwner() : nullptr)
        Begin(actor);
}

void B_Guard::Begin(CGameOid* self)
{
    // A post at the origin means none was given. The place taken at the first start then stays the
    // post, so a later start brings the actor back there instead of adopting its new place.
    if (mPost != Qorv::Vector3(0.0f, 0.0f, 0.0f))
        return;
    self->GetProvidedPos(mPost);
    // A car faces along its driving yaw.
    if (const auto* prop = static_cast<const CGameOidProp*>(self->GetAs(&CGameOidProp::s_ClassInfo)))
        mfFacingYaw = prop->GetFacingYaw();
}

void B_Guard::Step(CGameOid* self)
{
    Qorv::Vector3 pos;
    self->GetProvidedPos(pos);
    Qorv::Vector3 v = mPost - pos;
    v.y = 0.0f;
    const float allowance = mpBlock ? mpBlock->mfDistanceAllowance : 0.0f;
    auto* actor = static_cast<CGameOidAI*>(self->GetAs(&CGameOidAI::s_ClassInfo));
    auto* human = static_cast<CGameOidAIHuman*>(self->GetAs(&CGameOidAIHuman::s_ClassInfo));
    // A driver (a car) hears its own kind of request.
    if (Qorv::Dot(v, v) <= allowance)
    {
        if (human && mpBlock && mpBlock->mbAltIdleAnim)
            human->AIDesireIdleAltAnim(mfFacingYaw);
        else if (human)
            human->AIDesireIdle(mfFacingYaw);
        else if (actor)
            actor->AIDesireIdle();
        return;
    }
    const float yaw = muGetYawFromHeadingVec(v);
    if (human)
        mMover.Execute(human, 2, yaw);
    else if (actor)
        actor->AIDesireDriveFast(1.0f, yaw);
}
