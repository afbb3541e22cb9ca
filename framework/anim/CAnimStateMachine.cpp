/*
 * Builds an animation tree from a list of entries and turns requests by entry index into blends in
 * that tree. State entries sit under one transition node; if there are sub-animations, a
 * multi-sub-blend node becomes the root, with the transition node as its first child and the
 * overlays after it. Requests go through mpChildIndex, which maps an entry to its place among its
 * own kind. When an animation ends, AnimDoneCB sets muDone, and the next Update starts the oldest
 * queued request. CreateTree has to succeed before requests have an effect.
 */
#include "framework/anim/CAnimStateMachine.h"

#include "engine/collision/ragdoll/AnimNodeRagDoll.h"
#include "engine/core/system/Agent.h"
#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimNodeMultiSubBlend.h"
#include "engine/gfx/anim/AnimNodeTransition.h"
#include "engine/gfx/anim/AnimTransition.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/anim/CAdditiveAnimList.h"

#include <cstring>

namespace {

// The memory is raw: no constructor runs, so the caller must fill the elements before reading them
// and release them with Memory::Free.
template <class T>
T* AllocArray(int count)
{
    const unsigned long size = sizeof(T) * static_cast<unsigned int>(count);
    return static_cast<T*>(Qorv::Memory::Malloc(size, &Qorv::Memory::NewToken, 8));
}

} // namespace

CAnimStateMachine::~CAnimStateMachine()
{
    if (mpTree)
    {
        // The tree deletes the nodes it holds; the others are still ours.
        for (int i = 0; i < miNodeCount; ++i)
            if (!_inTree(i))
                delete mppNodes[i];
        mpTree.reset();
        // Agents go after the nodes, whose end callbacks reach them through these records. Agents
        // that are not owned are left to their owner.
        for (int i = 0; i < miNodeCount; ++i)
            if (mpCompletions[i].mbOwned)
                delete mpCompletions[i].mpAgent;
    }
    Qorv::Memory::Free(mppNodes);
    Qorv::Memory::Free(mpChildIndex);
    Qorv::Memory::Free(mpKinds);
    Qorv::Memory::Free(mpCompletions);
    Qorv::Memory::Free(mpTransition);
}

bool CAnimStateMachine::_inTree(int index) const
{
    // Until a root is set no node belongs to the tree, so after a failed build the destructor
    // deletes the nodes itself. Entries of other kinds have nodes too, but _buildRoot never links
    // them.
    return mpTree && mpTree->GetRootNode() && (IsStateKind(mpKinds[index]) || mpKinds[index] == kKindSub);
}

bool CAnimStateMachine::CreateTree(Qorv::GfxObject* object, const CAdditiveAnimList& list, const int* kinds)
{
    // A second call, or an object without a skeleton, is no failure: it returns true and builds
    // nothing. A false result can leave a partly built machine, which the destructor cleans up.
    if (mpTree || !object || object->GetNumLods() == 0 || !object->mapLods[0] || !object->mapLods[0]->GetHierarchy())
        return true;
    mpTree.reset(new Qorv::AnimTree(object, 4));
    mpTransition = static_cast<Qorv::AnimTransition*>(
        Qorv::Memory::Malloc(sizeof(Qorv::AnimTransition), &Qorv::Memory::NewToken, 8));
    if (!mpTree || !mpTransition || !_allocateArrays(static_cast<int>(list.GetCount())))
        return false;
    *mpTransition = Qorv::AnimTransition{4, 0.2f, 0.0f};
    return _buildNodes(object, list, kinds) && _buildRoot();
}

bool CAnimStateMachine::_allocateArrays(int count)
{
    if (count == 0)
        return true;
    mppNodes = AllocArray<Qorv::AnimNode*>(count);
    mpChildIndex = AllocArray<int>(count);
    mpKinds = AllocArray<int>(count);
    mpCompletions = AllocArray<SCompletion>(count);
    if (!mppNodes || !mpChildIndex || !mpKinds || !mpCompletions)
        return false;
    for (int i = 0; i < count; ++i)
    {
        mppNodes[i] = nullptr;
        mpChildIndex[i] = -1;
        mpKinds[i] = 0;
        // The node callbacks keep the address of this record, so the array must not be moved or
        // reallocated while the nodes live.
        mpCompletions[i] = SCompletion{nullptr, this, i, false};
    }
    // Set last, so a failed allocation leaves the count at 0 and no loop touches missing or
    // unfilled arrays.
    miNodeCount = count;
    return true;
}

// States and sub-animations are numbered separately: the kinds state, sub, state get the child
// indices 0, 0, 1. Other kinds keep -1. If a node can't be made, the earlier ones stay in mppNodes
// for the destructor.
bool CAnimStateMachine::_buildNodes(Qorv::GfxObject* object, const CAdditiveAnimList& list, const int* kinds)
{
    int states = 0;
    int subs = 0;
    for (int i = 0; i < miNodeCount; ++i)
    {
        // Without a table of kinds every entry is a state.
        const int kind = kinds ? kinds[i] : kKindState;
        mpKinds[i] = kind;
        Qorv::AnimNode* node = nullptr;
        if (kind == kKindRagDoll)
        {
            node = Qorv::AnimNodeRagDoll::CreateRagDollNode(mpTree.get(), object, 0);
        }
        else
        {
            const CAdditiveAnimList::SEntry* entry = list.GetEntry(static_cast<unsigned int>(i));
            node = mpTree->CreateStandardLeafNode(static_cast<Qorv::Animation*>(entry ? entry->mpData : nullptr), 0);
            // Animations loop unless SetAnimLooping turns it off later.
            if (node)
                node->SetFlags(Qorv::AnimNode::FLAG_LOOP);
        }
        if (!node)
            return false;
        mppNodes[i] = node;
        if (kind == kKindState || kind == kKindSub)
            node->SetAnimEndCallBack(AnimDoneCB, &mpCompletions[i]);
        if (IsStateKind(kind))
            mpChildIndex[i] = states++;
        else if (kind == kKindSub)
            mpChildIndex[i] = subs++;
    }
    return true;
}

bool CAnimStateMachine::_buildRoot()
{
    int states = 0;
    int subs = 0;
    for (int i = 0; i < miNodeCount; ++i)
    {
        if (IsStateKind(mpKinds[i]))
            ++states;
        else if (mpKinds[i] == kKindSub)
            ++subs;
    }
    // One array serves both nodes in turn. With 3 states and 2 subs it has 6 places: the
    // transition node takes 3 of them, then the root takes 3, itself made of the transition and
    // the 2 subs.
    Qorv::AnimNode** children = AllocArray<Qorv::AnimNode*>(states + subs + 1);
    if (!children)
        return false;
    int n = 0;
    // Entry order here and in the loop for the subs must match the numbering in _buildNodes, or
    // mpChildIndex would select the wrong child.
    for (int i = 0; i < miNodeCount; ++i)
        if (IsStateKind(mpKinds[i]))
            children[n++] = mppNodes[i];
    Qorv::AnimNodeTransition* transition =
        mpTree->CreateTransitionTreeNode(static_cast<unsigned int>(states), children);
    Qorv::AnimNode* root = transition;
    if (transition && subs > 0)
    {
        n = 0;
        children[n++] = transition;
        for (int i = 0; i < miNodeCount; ++i)
            if (mpKinds[i] == kKindSub)
                children[n++] = mppNodes[i];
        mpSubBlendNode = mpTree->CreateMultiSubBlendTreeNode(static_cast<unsigned int>(subs + 1), children);
        root = mpSubBlendNode;
        if (!root)
            delete transition; // and with it the states
    }
    Qorv::Memory::Free(children);
    if (!root)
    {
        // Whatever was not handed over goes with the machine; the states
        // went with their transition node when it was made.
        for (int i = 0; i < miNodeCount; ++i)
            if (transition && IsStateKind(mpKinds[i]))
                mppNodes[i] = nullptr;
        return false;
    }
    mpTransitionNode = transition;
    mpTree->SetRootNode(root);
    return true;
}

void CAnimStateMachine::Update(float dt)
{
    if (!mpTree)
        return;
    // Starting the request before time is added gives the new state this tick's dt. An accepted
    // request clears muDone, so the rest of the queue waits for the next end; one that is not a
    // state is dropped and leaves muDone set.
    if (muDone == 1 && muQueueCount > 0)
    {
        const SRequest next = maQueue[0];
        // Lowering the count first keeps maQueue[i + 1] in range: with 3 requests it becomes 2,
        // and places 1 and 2 move to 0 and 1.
        --muQueueCount;
        for (unsigned int i = 0; i < muQueueCount; ++i)
            maQueue[i] = maQueue[i + 1];
        _requestAnimState(next.miState, next.mfBlendTime);
    }
    mpTree->AddTime(dt);
    mpTree->Update();
}

void CAnimStateMachine::Pose()
{
    if (mpTree)
        mpTree->Pose();
}

void CAnimStateMachine::RequestAnimState(int state, float blendTime)
{
    if (miNodeCount == 0)
        return;
    if (!_valid(state))
        state = 0;
    // A direct request overrides whatever was waiting.
    muQueueCount = 0;
    _requestAnimState(state, blendTime);
}

void CAnimStateMachine::QueueRequestAnimState(int state, float blendTime)
{
    if (miNodeCount == 0 || muQueueCount >= kQueueSize)
        return;
    if (!_valid(state))
        state = 0;
    // Only the last request is compared: A, A is stored once, while A, B, A is stored in full. A
    // full queue ignores the new request.
    if (muQueueCount > 0 && maQueue[muQueueCount - 1].miState == state)
        return;
    maQueue[muQueueCount].miState = state;
    maQueue[muQueueCount].mfBlendTime = blendTime;
    ++muQueueCount;
}

// A sub-animation is never made a state: its child index counts overlays.
void CAnimStateMachine::_requestAnimState(int state, float blendTime)
{
    if (!_valid(state) || !mpTransitionNode || !IsStateKind(mpKinds[state]))
        return;
    // Cleared even when the state is already playing, so queued requests wait for another end.
    muDone = 0;
    const unsigned int child = static_cast<unsigned int>(mpChildIndex[state]);
    if (state != miCurrent)
    {
        miCurrent = state;
        mpTransition->mfBlendDuration = blendTime;
        // Three cases: another state is blended to, the current state is entered again if it does
        // not loop, and a current state that loops simply plays on.
        mpTransitionNode->GotoState(child, mpTransition);
    }
    else if (!(mppNodes[state]->GetFlags() & Qorv::AnimNode::FLAG_LOOP))
    {
        mpTransition->mfBlendDuration = blendTime;
        mpTransitionNode->GotoState(child, mpTransition);
    }
}

void CAnimStateMachine::RequestAnimBlend(int a, int b, float weight)
{
    if (miNodeCount == 0 || !_valid(a) || !_valid(b) || a == b || !mpTransitionNode)
        return;
    if (!IsStateKind(mpKinds[a]) || !IsStateKind(mpKinds[b]))
        return;
    // The first animation counts as the current one. The queue and muDone stay as they are, so a
    // queued request can still replace the blend.
    miCurrent = a;
    mpTransitionNode->ForceBlend(static_cast<unsigned int>(mpChildIndex[a]), static_cast<unsigned int>(mpChildIndex[b]),
                                 weight);
}

void CAnimStateMachine::RequestSubAnimBlend(int index, float weight, float blendTime)
{
    if (!mpSubBlendNode || !_valid(index) || mpKinds[index] != kKindSub)
        return;
    // Overlays count from 0 here, although they follow the transition node among the root's
    // children.
    const unsigned int sub = static_cast<unsigned int>(mpChildIndex[index]);
    mpSubBlendNode->ActivateSubChild(sub, true);
    mpSubBlendNode->RequestSubBlend(sub, weight, blendTime);
    // An overlay that does not loop goes back to its start on every request.
    if (!(mppNodes[index]->GetFlags() & Qorv::AnimNode::FLAG_LOOP))
        mppNodes[index]->SetPercentage(0.0f);
}

void CAnimStateMachine::ClearSubAnimBlends()
{
    if (!mpSubBlendNode)
        return;
    // The transition node is one of the children, so 3 children mean subs 0 and 1. Adding 1 to
    // sub, not subtracting from the unsigned count, avoids wrapping at 0.
    for (unsigned int sub = 0; sub + 1 < mpSubBlendNode->GetNumChildren(); ++sub)
        mpSubBlendNode->RequestSubBlend(sub, 0.0f, 0.0f);
}

void CAnimStateMachine::SetAnimDuration(int index, float seconds)
{
    if (_valid(index))
        mppNodes[index]->SetScaleForDesiredDuration(seconds);
}

void CAnimStateMachine::SetAnimLooping(int index, int on)
{
    if (_valid(index))
        mppNodes[index]->SetFlags(on ? Qorv::AnimNode::FLAG_LOOP : 0u);
}

void CAnimStateMachine::SetAnimPause(int index, int on)
{
    if (_valid(index))
        mppNodes[index]->Pause(on != 0);
}

void CAnimStateMachine::SetAnimTimeScale(int index, float scale)
{
    if (!_valid(index))
        return;
    Qorv::AnimNode* node = mppNodes[index];
    // Read before the scale changes and restored afterwards, so an animation that is halfway
    // through stays halfway through at the new speed.
    const float fraction = node->GetPercentage();
    node->SetScale(scale);
    node->SetPercentage(fraction);
}

void CAnimStateMachine::SetAnimTimePercentage(int index, float fraction)
{
    if (!_valid(index))
        return;
    // The range is 0 to 1, not 0 to 100: 0.5 is the middle, and 50 would be clamped to the end.
    fraction = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
    mppNodes[index]->SetPercentage(fraction);
}

float CAnimStateMachine::GetAnimDuration(int index) const
{
    return _valid(index) ? mppNodes[index]->GetDuration() : 0.0f;
}

float CAnimStateMachine::GetAnimTimePercentage(int index) const
{
    return _valid(index) ? mppNodes[index]->GetPercentage() : 0.0f;
}

float CAnimStateMachine::GetSubAnimBlendTarget(int index) const
{
    if (!mpSubBlendNode || !_valid(index) || mpKinds[index] != kKindSub)
        return 0.0f;
    // This is the weight being blended toward, which can differ from the current one during a
    // blend.
    return mpSubBlendNode->GetSubTargetWeight(static_cast<unsigned int>(mpChildIndex[index]));
}

float CAnimStateMachine::GetAnimBlendWeight() const
{
    return mpTransitionNode && mpTransitionNode->IsForced() ? mpTransitionNode->GetForcedWeight() : 0.0f;
}

void CAnimStateMachine::SetAnimCompletionAgent(int index, Qorv::Agent* agent, bool owned)
{
    if (!_valid(index))
    {
        if (owned)
            delete agent; // the receiver owns it, even when it refuses it
        return;
    }
    SCompletion& record = mpCompletions[index];
    // Setting the same agent again must not delete it; only its ownership changes. A null agent
    // clears the record. An owned agent may belong to one entry only, since each record deletes
    // its own.
    if (record.mbOwned && record.mpAgent != agent)
        delete record.mpAgent;
    record.mpAgent = agent;
    record.mbOwned = agent && owned;
}

void CAnimStateMachine::SetPreComposeCallback(void (*callback)(Qorv::AnimTree*, void*), void* context)
{
    if (mpTree)
        mpTree->SetPreComposeCallback(callback, context);
}

// Any end counts, also a sub-animation's or a state's blending out, once the
// transition stands at the current state.
void CAnimStateMachine::AnimDoneCB(void* context)
{
    // The context is the entry's record, given to the node in _buildNodes; it leads to both the
    // machine and the agent.
    SCompletion* record = static_cast<SCompletion*>(context);
    CAnimStateMachine* machine = record->mpMachine;
    const int current = machine->miCurrent;
    if (machine->mpTransitionNode && machine->_valid(current) &&
        static_cast<int>(machine->mpTransitionNode->GetCurrentState()) == machine->mpChildIndex[current])
        machine->muDone = 1;
    // Called after muDone is set, so a state that the agent requests clears the flag again and is
    // not mistaken for finished.
    if (record->mpAgent)
        record->mpAgent->Do(nullptr);
}
