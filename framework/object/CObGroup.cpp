/*
 * Adds notifications to the plain group: joining members are reported to the group listeners, and
 * leaving ones too, with a script event when the last is gone. The overrides of AddObject and
 * RemoveObject do this, so the inherited bulk operations and the destruction of a member report as
 * well. A group gets its members from the level data in _onLink, or starts empty from
 * CreateObjectGroup.
 */
#include "framework/object/CObGroup.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CObGroupListener.h"
#include "framework/object/CountCap.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/EventDefinition.h"
#include "platform/Log.h"

namespace {

constexpr int kMaxAttached = 256;

} // namespace

QORV_DEFINE_RUNTIME_CLASS(CObGroup)
QORV_REGISTER_PLACEABLE_FACTORY(CObGroup)
EventDefinition CObGroup::sLastObjectRemovedEvent("LastObjectRemoved", CObGroup::s_ClassInfo);

CObGroup::~CObGroup()
{
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sLastObjectRemovedEvent));
    // Members may still be listed here; the base destructor drops them afterwards without passing
    // through RemoveObject, so no removal is reported for them.
    mGroupListeners.Clear();
}

void* CObGroup::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    // The group base is asked before the named object base, so a class that both know is answered
    // with the group's part.
    if (void* group = CGroup::GetAs(classInfo))
        return group;
    return CNamedObject::GetAs(classInfo);
}

bool CObGroup::AddObject(CGameObject* object)
{
    // Listeners are told after the insertion has succeeded, so they already find the object in the
    // group.
    if (!CGroup::AddObject(object))
        return false;
    NotifyListenersObjectAdded(object);
    return true;
}

void CObGroup::RemoveObject(CGameObject* object)
{
    // A non-member gives a null node, for which the overload below reports nothing.
    RemoveObject(GetMembers().Find(object));
}

void CObGroup::RemoveObject(MemberList::Node* node)
{
    // Read before _unlink, which removes the node that holds the pointer.
    CGameObject* object = node ? node->data : nullptr;
    if (_unlink(node))
        _notifyRemoval(object);
}

void CObGroup::AutoEnableObjects()
{
    for (MemberList::Node* node = GetMembers().GetHead(); node; node = MemberList::GetNext(node))
        node->data->AutoEnable();
}

void CObGroup::AutoDisableObjects()
{
    for (MemberList::Node* node = GetMembers().GetHead(); node; node = MemberList::GetNext(node))
        node->data->AutoDisable();
}

bool CObGroup::AddObjectGroupListener(CObGroupListener* listener)
{
    // Null is refused. There is no check for duplicates, so a listener added twice is told twice.
    return listener && mGroupListeners.PushBack(listener);
}

void CObGroup::RemoveObjectGroupListener(CObGroupListener* listener)
{
    mGroupListeners.Remove(listener);
}

void CObGroup::NotifyListenersObjectAdded(CGameObject* object)
{
    using List = Qorv::LinkedList<CObGroupListener>;
    for (List::Node* node = mGroupListeners.GetHead(); node; node = List::GetNext(node))
        node->data->OnGameObjectAdded(object);
}

void CObGroup::NotifyListenersObjectRemoved(CGameObject* object)
{
    using List = Qorv::LinkedList<CObGroupListener>;
    for (List::Node* node = mGroupListeners.GetHead(); node; node = List::GetNext(node))
        node->data->OnGameObjectRemoved(object);
}

void CObGroup::_notifyRemoval(CGameObject* object)
{
    // Listeners hear of the removal first, so one that adds a replacement object keeps the group
    // from being empty, and the event is not sent.
    NotifyListenersObjectRemoved(object);
    // Memberships count here, not distinct objects: going from 2 to 1 returns, going from 1 to 0
    // sends the event.
    if (GetNumInGroup() > 0)
        return;
    Qorv::Event event;
    SendEventToScript(sLastObjectRemovedEvent, event);
}

CObGroup* CObGroup::CreateObjectGroup(const char* name)
{
    CObGroup* group = new CObGroup();
    if (!group)
    {
        Qorv::Log::Error("CObGroup", "no memory for the group %s", name ? name : "");
        return nullptr;
    }
    // The name comes before AddObject, since the registry files the group under it. Init runs
    // last, when the group is already managed.
    group->SetName(name);
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(group);
    CGameObject::ManageObject(group);
    group->Init();
    return group;
}

// The members are the objects attached to the group in the level data; entries
// that do not resolve to a live object are skipped.
uint32_t CObGroup::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    int total = CGameObject::GetAttachedCount(GetUniqueID());
    CapCount(*this, "attached objects", total, kMaxAttached);
    void* attached[kMaxAttached];
    // The same constant sizes the stack array and is passed as its limit; the two must stay equal.
    const int count = CGameObject::GetAttachedList(GetUniqueID(), attached, kMaxAttached);
    for (int i = 0; i < count; ++i)
    {
        CGameObject* object = static_cast<CGameObject*>(attached[i]);
        // This is the virtual AddObject, so listeners already on the group hear of the members
        // from the level data too.
        if (object && !object->IsDead())
            AddObject(object);
    }
    return 0;
}
