/*
 * Adds animation to a mesh through a state machine built from an archetype's animation list. Where
 * a call names an animation, GetAnimNum turns the name into an index in that list, and the machine
 * works with the index. If the list is empty or the tree cannot be made there is no machine:
 * playback calls then do nothing and queries answer with defaults. EarlyUpdate advances and poses
 * the machine, and the tree carries the instance id by which CAnimEventHandler finds the object
 * again.
 */
#include "framework/anim/CAnimObject.h"

#include "engine/core/system/Agent.h"
#include "engine/gfx/anim/AnimTree.h"
#include "framework/anim/CAnimEventHandler.h"
#include "framework/anim/CAnimEventListener.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"
#include "framework/state/GameState.h"
#include "framework/visual/CDynamicShadow.h"

#include <strings.h>

QORV_DEFINE_RUNTIME_CLASS(CAnimObject)
QORV_DEFINE_GETAS(CAnimObject, CMesh)

CAnimObject::CAnimObject() = default;

CAnimObject::~CAnimObject()
{
    // Withdrawing queued records needs the id, so the id is released afterwards.
    _destroyAnimStateMachine();
    CAnimEventHandler::ReleaseInstanceId(muEventInstanceId);
    mpListener = nullptr;
}

uintptr_t CAnimObject::_generateInstanceId()
{
    // The id is taken on first use and kept when the machine is rebuilt. 0 means none yet, so
    // after a failed acquire the next call tries again.
    if (muEventInstanceId == 0)
        muEventInstanceId = CAnimEventHandler::AcquireInstanceId(this);
    return muEventInstanceId;
}

uint32_t CAnimObject::Init(const CAnimObjectArchetype& archetype)
{
    const uint32_t result = CMesh::Init(archetype);
    // A nonzero result from the mesh ends the setup, whereas a state machine that could not be
    // made still leaves Init returning 0.
    if (result != 0)
        return result;
    _createAnimStateMachine(archetype);
    if (GetDynamicShadow())
        GetDynamicShadow()->SetFrameSkip(1);
    return 0;
}

void CAnimObject::RecreateAnimStateMachine(const CAnimObjectArchetype& archetype)
{
    _destroyAnimStateMachine();
    _createAnimStateMachine(archetype);
}

void CAnimObject::_createAnimStateMachine(const CAnimObjectArchetype& archetype)
{
    miAnimCount = static_cast<int>(archetype.GetCount());
    // Only the address is kept, so the archetype must stay alive for as long as names are looked
    // up in it.
    mpAnimArchetype = &archetype;
    if (miAnimCount <= 0)
        return;
    CAnimStateMachine* machine = new CAnimStateMachine();
    if (!machine)
        return;
    // The member takes ownership only at the reset below, so a failed tree needs its own delete.
    if (!machine->CreateTree(GetGfxObject(), *archetype.GetList(), archetype.GetKinds()))
    {
        delete machine;
        return;
    }
    mpStateMachine.reset(machine);
    machine->RequestAnimState(0, 0.0f);
    if (machine->GetTree())
        machine->GetTree()->muInstanceId = _generateInstanceId();
}

void CAnimObject::_destroyAnimStateMachine()
{
    // The machine goes first, so that it cannot queue more records after the withdrawal.
    mpStateMachine.reset();
    if (CAnimEventHandler::HasInstance())
        CAnimEventHandler::Instance()->InvalidateInstanceId(static_cast<uint32_t>(_generateInstanceId()));
}

int CAnimObject::GetAnimNum(const char* name, bool) const
{
    if (!name || !mpAnimArchetype)
        return -1;
    // Case is ignored and the first match wins: with idle, Run and run in the list, RUN gives 1.
    for (int i = 0; i < miAnimCount; ++i)
        if (strcasecmp(mpAnimArchetype->GetRefName(i), name) == 0)
            return i;
    return -1;
}

void CAnimObject::RequestAnim(const char* name, float blendTime)
{
    const int index = GetAnimNum(name);
    if (mpStateMachine && AnimIsStateAnim(index))
        mpStateMachine->RequestAnimState(index, blendTime);
}

void CAnimObject::QueueAnim(const char* name, float blendTime)
{
    const int index = GetAnimNum(name);
    if (mpStateMachine && AnimIsStateAnim(index))
        mpStateMachine->QueueRequestAnimState(index, blendTime);
}

void CAnimObject::RequestAnimBlend(const char* a, const char* b, float weight)
{
    const int ia = GetAnimNum(a);
    const int ib = GetAnimNum(b);
    if (mpStateMachine && AnimIsStateAnim(ia) && AnimIsStateAnim(ib))
        mpStateMachine->RequestAnimBlend(ia, ib, weight);
}

void CAnimObject::RequestSubAnimBlend(const char* name, float weight, float blendTime)
{
    const int index = GetAnimNum(name);
    // Takes only animations the archetype does not class as state animations, the ones RequestAnim
    // refuses.
    if (mpStateMachine && index >= 0 && !AnimIsStateAnim(index))
        mpStateMachine->RequestSubAnimBlend(index, weight, blendTime);
}

void CAnimObject::ClearSubAnimBlends()
{
    if (mpStateMachine)
        mpStateMachine->ClearSubAnimBlends();
}

void CAnimObject::SetAnimDuration(const char* name, float seconds)
{
    if (mpStateMachine)
        mpStateMachine->SetAnimDuration(GetAnimNum(name), seconds);
}

void CAnimObject::SetAnimLooping(const char* name, int on)
{
    if (mpStateMachine)
        mpStateMachine->SetAnimLooping(GetAnimNum(name), on);
}

void CAnimObject::SetAnimPause(const char* name, int on)
{
    SetAnimPause(GetAnimNum(name), on);
}

void CAnimObject::SetAnimPause(int index, int on)
{
    if (mpStateMachine)
        mpStateMachine->SetAnimPause(index, on);
}

void CAnimObject::SetAnimTimeScale(const char* name, float scale)
{
    if (mpStateMachine)
        mpStateMachine->SetAnimTimeScale(GetAnimNum(name), scale);
}

void CAnimObject::SetAnimTimePercentage(const char* name, float fraction)
{
    if (mpStateMachine)
        mpStateMachine->SetAnimTimePercentage(GetAnimNum(name), fraction);
}

float CAnimObject::GetAnimDuration(const char* name)
{
    return mpStateMachine ? mpStateMachine->GetAnimDuration(GetAnimNum(name)) : 0.0f;
}

float CAnimObject::GetAnimTimePercentage(const char* name) const
{
    return mpStateMachine ? mpStateMachine->GetAnimTimePercentage(GetAnimNum(name)) : 0.0f;
}

float CAnimObject::GetSubAnimBlendWeight(const char* name) const
{
    return mpStateMachine ? mpStateMachine->GetSubAnimBlendTarget(GetAnimNum(name)) : 0.0f;
}

float CAnimObject::GetAnimBlendWeight() const
{
    return mpStateMachine ? mpStateMachine->GetAnimBlendWeight() : 0.0f;
}

void CAnimObject::SetCompletionAgent(const char* name, Qorv::Agent* agent, bool owned)
{
    // An owned agent must not be lost: with no machine to take it, it is deleted here.
    if (mpStateMachine)
        mpStateMachine->SetAnimCompletionAgent(GetAnimNum(name), agent, owned);
    else if (owned)
        delete agent;
}

void CAnimObject::SetPreComposeCallback(void (*callback)(Qorv::AnimTree*, void*), void* context)
{
    if (mpStateMachine)
        mpStateMachine->SetPreComposeCallback(callback, context);
}

void CAnimObject::HandleAnimNotificationEvent(char* text)
{
    // Reached from ProcessEvents and not from inside the animation update; without a listener the
    // text is dropped.
    if (mpListener)
        mpListener->HandleAnimNotificationEvent(text);
}

void CAnimObject::ForcePose()
{
    if (!mpStateMachine)
        return;
    // A step of 0 lets no time pass. Unlike EarlyUpdate, this ignores pause and visibility.
    mpStateMachine->Update(0.0f);
    mpStateMachine->Pose();
}

const char* CAnimObject::GetAnimName(int index) const
{
    return _inRange(index) && mpAnimArchetype ? mpAnimArchetype->GetRefName(index) : "";
}

bool CAnimObject::AnimIsStateAnim(int index) const
{
    // An index out of range, such as the -1 of an unknown name, counts as a state animation.
    // RequestAnim, QueueAnim and RequestAnimBlend therefore pass it on to the machine, while
    // RequestSubAnimBlend stops it.
    return !_inRange(index) || !mpAnimArchetype || mpAnimArchetype->IsStateAnim(index);
}

bool CAnimObject::HasAnimOfName(const char* name) const
{
    return GetAnimNum(name) >= 0;
}

bool CAnimObject::GetAnimIsDone() const
{
    // Without a machine the animation counts as done, so code waiting for its end is not held up.
    return !mpStateMachine || mpStateMachine->IsDone();
}

int CAnimObject::GetCurAnim() const
{
    // 0 is also the first animation's index, so this answer does not prove that a machine exists.
    return mpStateMachine ? mpStateMachine->GetCurAnim() : 0;
}

const char* CAnimObject::GetCurAnimRefName() const
{
    return mpStateMachine ? GetAnimName(mpStateMachine->GetCurAnim()) : "";
}

Qorv::AnimNode* CAnimObject::GetAnimNode(int index) const
{
    return mpStateMachine && _inRange(index) ? mpStateMachine->GetNode(index) : nullptr;
}

// The cull runs after this, so visibility is the previous frame's.
void CAnimObject::EarlyUpdate(float dt)
{
    // Either kind of pause stops both the time and the posing.
    if (!mpStateMachine || GameState::IsPaused() || GameState::IsSimPaused())
        return;
    mpStateMachine->Update(dt);
    // Time has already advanced, so a hidden object is at the right point when it is seen again;
    // only the work of posing is saved.
    if ((muOptions & kOptionPoseOnlyWhenVisible) && !(muRenderFlags & kRenderVisible))
        return;
    mpStateMachine->Pose();
}
