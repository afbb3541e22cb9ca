/*
 * Keeps membership and listening in step: AddObject puts an object on the member list and the
 * group on that object's listener list, and _unlink undoes both. The removing methods all end in
 * the virtual RemoveObject that takes a node, so a derived class can follow them by overriding
 * that one; the destructor bypasses it. A destroyed member leaves by the same path.
 */
#include "framework/object/CGroup.h"

#include "framework/event/CTriggerDesc.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGroup)
QORV_DEFINE_GETAS(CGroup, CGameObjectListener)

CGroup::~CGroup()
{
    while (CGameObject* object = mMembers.PopFront())
        object->RemoveListener(this);
}

// An object that is a member twice is told once; every membership goes, so no
// node is left pointing at the destroyed object.
void CGroup::OnGameObjectDestroyed(CGameObject* object)
{
    while (MemberList::Node* node = mMembers.Find(object))
        RemoveObject(node);
}

bool CGroup::AddObject(CGameObject* object)
{
    if (!object)
        return false;
    if (!mMembers.PushBack(object))
    {
        Qorv::Log::Warning("CGroup", "no list node to add %s", object->GetDebugName());
        return false;
    }
    if (!object->AddListener(this))
    {
        // The tail is the node just pushed. Without this undo the group would hold an object whose
        // destruction it is not told of.
        mMembers.Remove(mMembers.GetTail());
        return false;
    }
    return true;
}

void CGroup::RemoveObject(CGameObject* object)
{
    RemoveObject(mMembers.Find(object));
}

void CGroup::RemoveObject(MemberList::Node* node)
{
    _unlink(node);
}

bool CGroup::_unlink(MemberList::Node* node)
{
    if (!node)
        return false;
    node->data->RemoveListener(this);
    mMembers.Remove(node);
    return true;
}

void CGroup::AddGroup(CGroup* other)
{
    if (!other || other == this)
        return;
    // A source list A, A, B gives an empty group A, B, since the second A is already a member by
    // then.
    for (MemberList::Node* node = other->mMembers.GetHead(); node; node = MemberList::GetNext(node))
    {
        if (!IsObjectInGroup(node->data))
            AddObject(node->data);
    }
}

void CGroup::RemoveGroup(CGroup* other)
{
    if (!other)
        return;
    // Unlinking from the very list that is being walked would step through removed nodes, so this
    // case is handled apart.
    if (other == this)
    {
        RemoveAll();
        return;
    }
    // One membership goes per node of the other list: an object held twice here and once there
    // stays a member once.
    for (MemberList::Node* node = other->mMembers.GetHead(); node; node = MemberList::GetNext(node))
        RemoveObject(mMembers.Find(node->data));
}

void CGroup::Trigger(CTriggerDesc& trigger)
{
    MemberList::Node* node = mMembers.GetHead();
    while (node)
    {
        // Read before firing, since the trigger may make this member leave the group.
        MemberList::Node* next = MemberList::GetNext(node);
        trigger.FireOn(node->data);
        node = next;
    }
}

void CGroup::RemoveAll()
{
    while (MemberList::Node* node = mMembers.GetHead())
        RemoveObject(node);
}

bool CGroup::IsObjectInGroup(CGameObject* object) const
{
    return mMembers.Find(object) != nullptr;
}
