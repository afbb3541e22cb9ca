/*
 * Implements the parts of a locatable that do not depend on how its pose is stored: teleports,
 * listeners and teardown. A teleport first sets the pose through the virtual setters and then
 * tells the listeners, so they read the new pose. The walk pointer is shared between the telling
 * and the removal of listeners.
 */
#include "framework/CLocatable.h"

#include "engine/core/Quat.h"
#include "engine/core/Vector3.h"
#include "framework/CGameObject.h"
#include "framework/CLocatableListener.h"
#include "framework/CRuntimeTypeInfo.h"
#include "framework/MotionManager.h"

#include <cstdio>

CRuntimeTypeInfo CLocatable::s_ClassInfo("CLocatable");

CLocatable::~CLocatable()
{
    // The motion controller is released only when a positional or rotational flag is set, and
    // before the listeners hear of the destruction.
    if (muMotionFlags & (kMotionPositional | kMotionRotational))
        MotionManager::DestroyMotionController(this, true, true);
    // Each listener is unlinked before it is told, so the loop always makes progress towards an
    // empty list.
    while (CLocatableListener* listener = mListeners.PopFront())
        listener->OnLocatableDestroyed(this);
}

const CRuntimeTypeInfo* CLocatable::GetClassID() const
{
    return &s_ClassInfo;
}

void* CLocatable::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}

void CLocatable::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    SetControlPos(pos);
    SetControlRot(rot);
}

void CLocatable::DoFireAndForget()
{
    // A locatable that is not a game object gives null and is left alone. The cast from void*
    // adjusts nothing, so GetAs has to return the CGameObject address itself.
    auto* object = static_cast<CGameObject*>(GetAs(&CGameObject::s_ClassInfo));
    if (!object)
        return;
    object->Enable();
    CGameObject::ManageObject(object);
}

void CLocatable::_doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3&)
{
    SetControlPos(pos);
}

void CLocatable::_doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3&)
{
    SetControlPosRot(pos, rot);
}

void CLocatable::ControlTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    _doTeleport(pos, velocity);
    _notifyTeleported(velocity);
}

void CLocatable::ControlTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity)
{
    _doTeleport(pos, rot, velocity);
    _notifyTeleported(velocity);
}

// Listeners may remove themselves or others while they are told: removals go
// through the walk.
void CLocatable::_notifyTeleported(const Qorv::Vector3& velocity)
{
    if (mpTeleportWalk)
        return; // a teleport made by a listener is not announced again while the listeners are told
    Qorv::LinkedListIterator<CLocatableListener> walk(mListeners);
    // The walk lives on the stack; publishing it lets RemoveLocatableListener keep it valid, and
    // it must be cleared before this method returns.
    mpTeleportWalk = &walk;
    for (; !walk.IsDone(); walk.Advance())
    {
        if (CLocatableListener* listener = walk.GetData())
            listener->OnTeleported(this, velocity);
    }
    mpTeleportWalk = nullptr;
}

bool CLocatable::AddLocatableListener(CLocatableListener* listener)
{
    if (mListeners.PushBack(listener))
        return true;
    std::fprintf(stderr, "CLocatable: no list node for a listener\n");
    return false;
}

void CLocatable::RemoveLocatableListener(CLocatableListener* listener)
{
    if (mpTeleportWalk)
        mpTeleportWalk->Remove(listener);
    else
        mListeners.Remove(listener);
}
