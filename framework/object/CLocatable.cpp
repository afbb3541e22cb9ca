/*
 * Routes position commands and teleports to the virtual setters and tells the listeners about
 * teleports and destruction. ControlTeleport moves through _doTeleport, then calls
 * _notifyTeleported, which walks the listener list with a cursor record on the stack. These
 * records form a chain from mpTeleportWalk, and RemoveLocatableListener repairs them, so the list
 * may shrink during a walk.
 */
#include "framework/object/CLocatable.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CLocatableListener.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CLocatable)

CLocatable::MotionReleaseHook CLocatable::spMotionReleaseHook = nullptr;

CLocatable::~CLocatable()
{
    // kMotionLeader alone (0x8) does not match the mask 0x3, so it calls no hook.
    if ((muMotionFlags & (kMotionPositional | kMotionRotational)) && spMotionReleaseHook)
        spMotionReleaseHook(this);
    // PopFront takes the listener off before it is told, so one that then removes itself finds
    // that entry gone. The derived parts are already destroyed here, and virtual calls reach this
    // class's own versions.
    while (CLocatableListener* listener = mListeners.PopFront())
        listener->OnLocatableDestroyed(this);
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
    auto* object = static_cast<CGameObject*>(GetAs(&CGameObject::s_ClassInfo));
    // A locatable that is not a game object answers null, and nothing happens.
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

// Listeners may remove themselves or others, or teleport the locatable again,
// while they are told: removals move the cursors of every running walk.
void CLocatable::_notifyTeleported(const Qorv::Vector3& velocity)
{
    STeleportWalk walk{mListeners.GetHead(), nullptr, mpTeleportWalk};
    mpTeleportWalk = &walk;
    while (walk.mpCurrent)
    {
        // Taken before the call, which may remove the current node. A listener appended while the
        // last one is being told is not reached by this walk.
        walk.mpNext = ListenerList::GetNext(walk.mpCurrent);
        walk.mpCurrent->data->OnTeleported(this, velocity);
        walk.mpCurrent = walk.mpNext;
    }
    mpTeleportWalk = walk.mpOuter;
}

bool CLocatable::AddLocatableListener(CLocatableListener* listener)
{
    if (mListeners.PushBack(listener))
        return true;
    Qorv::Log::Warning("CLocatable", "no list node for a listener");
    return false;
}

void CLocatable::RemoveLocatableListener(CLocatableListener* listener)
{
    ListenerList::Node* node = mListeners.Find(listener);
    if (!node)
        return;
    // With listeners A, B, C, when A removes B during its call, mpNext moves from B to C.
    // mpCurrent needs no repair, since the walk overwrites it after the call without reading it.
    // This must precede Remove, while the node's link can still be followed.
    for (STeleportWalk* walk = mpTeleportWalk; walk; walk = walk->mpOuter)
    {
        if (walk->mpNext == node)
            walk->mpNext = ListenerList::GetNext(node);
    }
    mListeners.Remove(node);
}
