/*
 * Plays one state, or mixes a source (muCurrent or a frozen snapshot) with muTarget.
 * mbTransitioning and mbForced select the mode and are never both set; with neither, only
 * muCurrent counts and muTarget may be left over from an earlier blend. AddTime moves the children
 * and the blend clock, Update ends a blend that has passed its duration, and Pose mixes, so they
 * are meant to run in that order. The snapshot is a pose borrowed from the tree and goes back
 * through _releaseSnapshot.
 */
#include "engine/gfx/anim/AnimNodeTransition.h"

#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTransition.h"
#include "engine/gfx/anim/AnimTree.h"
#include "platform/Log.h"

#include <algorithm>

namespace Qorv {

AnimNodeTransition::AnimNodeTransition(AnimTree* tree, unsigned int count, AnimNode** states) : AnimNodeTimeBased(tree)
{
    if (count == 0)
        return;
    mppStates = static_cast<AnimNode**>(
        Memory::Malloc(sizeof(AnimNode*) * count, &gAnimTreeToken, Memory::ObjectAlignment<AnimNode*>()));
    // The states were handed over, so they are deleted even on failure. The count stays 0, which
    // makes _state return null for every index.
    if (!mppStates)
    {
        for (unsigned int i = 0; states && i < count; ++i)
            delete states[i];
        return;
    }
    muStateCount = count;
    for (unsigned int i = 0; i < count; ++i)
        mppStates[i] = states ? states[i] : nullptr;
}

AnimNodeTransition::~AnimNodeTransition()
{
    // A held snapshot goes back to the tree, so the tree must still exist at this point.
    _releaseSnapshot();
    for (unsigned int i = 0; i < muStateCount; ++i)
        delete mppStates[i];
    Memory::Free(mppStates);
}

void AnimNodeTransition::_releaseSnapshot()
{
    if (mpSnapshot && mpTree)
        mpTree->DeallocatePose(mpSnapshot);
    mpSnapshot = nullptr;
}

void AnimNodeTransition::SetState(unsigned int state, unsigned int mode)
{
    AnimNode* next = _state(state);
    if (!next)
        return;
    if (IsActive())
    {
        if (AnimNode* current = _state(muCurrent))
            current->Activate(false);
        // muTarget keeps its old index after a blend, so it is used only while one of the flags is
        // set.
        if (mbTransitioning || mbForced)
            if (AnimNode* target = _state(muTarget))
                target->Activate(false);
    }
    // The restart comes first: with both mode bits set, the position taken from the current state
    // has the last word.
    if (mode & AnimTransition::kModeRestart)
        next->Reset();
    if (mode & AnimTransition::kModeMatchPhase)
        if (AnimNode* current = _state(muCurrent))
            next->SetPercentage(current->GetPercentage());
    muCurrent = state;
    mbTransitioning = false;
    mbForced = false;
    _releaseSnapshot();
    // On an inactive node the state stays off until Activate passes the switch on.
    if (IsActive())
        next->Activate(true);
}

void AnimNodeTransition::GotoState(unsigned int state, const AnimTransition* transition)
{
    AnimNode* next = _state(state);
    if (!next || !transition)
        return;
    // Handled as a plain switch, which also keeps Pose from dividing by a duration of 0.
    if (transition->mfBlendDuration == 0.0f)
    {
        SetState(state, transition->muMode);
        return;
    }
    if (mbTransitioning || mbForced)
    {
        // A transition that has not advanced has weight 0 and shows just its source, which can
        // carry over as it is.
        if (mfElapsed > 0.0f)
        {
            // The new blend starts from what is on screen now.
            AnimPose* snapshot = mpSnapshot ? mpSnapshot : (mpTree ? mpTree->AllocatePose() : nullptr);
            if (snapshot)
            {
                // Must run while muTarget, mfElapsed and mpSnapshot still describe the old blend.
                // With a new pose, mpSnapshot is still null and Pose draws the current state;
                // setting it first would make the unfilled pose its own source. With an existing
                // snapshot, the old target is blended into it in place.
                Pose(snapshot);
                mpSnapshot = snapshot;
                if (AnimNode* current = _state(muCurrent); current && muCurrent != state)
                    current->Activate(false);
                // The snapshot is the source now, so no state is advanced or updated as the
                // outgoing one.
                muCurrent = kNone;
            }
            else
            {
                Log::Warning("AnimNodeTransition",
                             "no pose left for a snapshot: the blend starts from the current state");
            }
        }
        // The old target goes on only if it is the new target or still serves as the source.
        if (AnimNode* target = _state(muTarget); target && muTarget != state && muTarget != muCurrent)
            target->Activate(false);
    }
    muMode = transition->muMode;
    mfBlendDuration = transition->mfBlendDuration;
    mfTargetDelay = transition->mfTargetDelay;
    mbTransitioning = true;
    mbForced = false;
    mfElapsed = 0.0f;
    muTarget = state;
    if (IsActive())
        next->Activate(true);
    // Null after a snapshot was taken; pausing the outgoing state and matching its phase then do
    // not apply.
    AnimNode* current = _state(muCurrent);
    if ((muMode & AnimTransition::kModePauseOutgoing) && current)
        current->Pause(true);
    if (muMode & AnimTransition::kModeRestart)
        next->Reset();
    if ((muMode & AnimTransition::kModeMatchPhase) && current)
    {
        next->Reset();
        // Has to follow Reset, which would put the time back to the start.
        next->SetPercentage(current->GetPercentage());
    }
}

void AnimNodeTransition::ForceBlend(unsigned int a, unsigned int b, float weight)
{
    AnimNode* first = _state(a);
    AnimNode* second = _state(b);
    if (!first || !second)
        return;
    weight = std::clamp(weight, 0.0f, 1.0f);
    // The old pair is switched off before muCurrent and muTarget are overwritten; a state that is
    // part of the new pair stays on.
    if (AnimNode* current = _state(muCurrent); current && muCurrent != a && muCurrent != b)
        current->Activate(false);
    if (mbTransitioning || mbForced)
        if (AnimNode* target = _state(muTarget); target && muTarget != a && muTarget != b)
            target->Activate(false);
    mbTransitioning = false;
    mbForced = true;
    _releaseSnapshot();
    muCurrent = a;
    muTarget = b;
    mfForcedWeight = weight;
    if (IsActive())
    {
        first->Activate(true);
        second->Activate(true);
    }
    second->Reset();
    // Starts b at a's relative position; Update repeats this for as long as the blend is held.
    second->SetPercentage(first->GetPercentage());
}

void AnimNodeTransition::AddTime(float dt)
{
    // A pause also stops the blend clock, so a running transition stands still.
    if (IsPaused())
        return;
    if (AnimNode* current = _state(muCurrent))
        current->AddTime(dt);
    AnimNode* target = _state(muTarget);
    if (mbForced)
    {
        if (target)
            target->AddTime(dt);
        return;
    }
    // At exactly the duration the blend still takes one more step, so that it
    // passes the duration and ends in the next Update.
    if (mbTransitioning && mfElapsed <= mfBlendDuration)
    {
        const float elapsed = mfElapsed + dt;
        // The step that crosses the delay gives the target just the part beyond it: with a delay
        // of 0.25, an elapsed time of 0.2 and a dt of 0.1, the target advances by 0.05. Later
        // steps pass the whole dt.
        if (elapsed > mfTargetDelay && target)
            target->AddTime(mfElapsed > mfTargetDelay ? dt : elapsed - mfTargetDelay);
        mfElapsed = elapsed;
    }
}

void AnimNodeTransition::Update()
{
    if (mbTransitioning)
    {
        // The target becomes current and gets its Update at the end of this method, which is why
        // target->Update() is called only while the blend goes on.
        if (mfElapsed > mfBlendDuration)
        {
            if (AnimNode* current = _state(muCurrent); current && muCurrent != muTarget)
                current->Activate(false);
            mbTransitioning = false;
            muCurrent = muTarget;
            _releaseSnapshot();
        }
        else if (AnimNode* target = _state(muTarget))
        {
            target->Update();
        }
    }
    else if (mbForced)
    {
        if (AnimNode* target = _state(muTarget))
        {
            // Set again at each Update, since states of different lengths would drift apart when
            // advanced by the same dt.
            if (AnimNode* current = _state(muCurrent))
                target->SetPercentage(current->GetPercentage());
            target->Update();
        }
    }
    if (AnimNode* current = _state(muCurrent))
        current->Update();
}

void AnimNodeTransition::Pose(AnimPose* pose)
{
    AnimNode* current = _state(muCurrent);
    AnimNode* target = _state(muTarget);
    if (!pose)
        return;
    if (mbTransitioning)
    {
        if (mpSnapshot)
        {
            // The two are the same when GotoState refreshes an existing snapshot; the target is
            // then blended straight into it.
            if (mpSnapshot != pose)
                pose->Copy(mpSnapshot);
        }
        else if (current)
        {
            current->Pose(pose);
        }
        else
        {
            // No source at all: the target alone.
            if (target)
                target->Pose(pose);
            return;
        }
        if (!target)
            return;
        AnimPose* scratch = mpTree ? mpTree->AllocatePose() : nullptr;
        if (!scratch)
        {
            Log::Warning("AnimNodeTransition", "no scratch pose left: the blend shows its source only");
            return;
        }
        target->Pose(scratch);
        // 0.1 s into a 0.4 s blend gives the target a weight of 0.25. The weight grows during the
        // target delay too, while the target stands still.
        pose->Blend(scratch, mfElapsed / mfBlendDuration);
        mpTree->DeallocatePose(scratch);
        return;
    }
    if (!mbForced)
    {
        if (current)
            current->Pose(pose);
        return;
    }
    // A forced blend needs both states; otherwise the pose is left untouched.
    if (!current || !target)
        return;
    current->Pose(pose);
    AnimPose* scratch = mpTree ? mpTree->AllocatePose() : nullptr;
    if (!scratch)
    {
        Log::Warning("AnimNodeTransition", "no scratch pose left: the forced blend shows its first state only");
        return;
    }
    target->Pose(scratch);
    pose->Blend(scratch, mfForcedWeight);
    mpTree->DeallocatePose(scratch);
}

void AnimNodeTransition::Activate(bool on)
{
    AnimNode::Activate(on);
    // Switching the node on or off cuts a running transition short: the target becomes the current
    // state at once and receives the switch.
    if (mbTransitioning)
    {
        _releaseSnapshot();
        mbTransitioning = false;
        muCurrent = muTarget;
    }
    if (AnimNode* current = _state(muCurrent))
        current->Activate(on);
}

void AnimNodeTransition::DebugDump(unsigned int depth) const
{
    char indent[32];
    // A current or target of kNone prints as 4294967295.
    Log::Info(nullptr, "%s+Transition: %u states, current %u, target %u", DumpIndent('|', depth, indent), muStateCount,
              muCurrent, muTarget);
    for (unsigned int i = 0; i < muStateCount; ++i)
        if (mppStates[i])
            mppStates[i]->DebugDump(depth + 1);
}

} // namespace Qorv
