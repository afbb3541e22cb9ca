/*
 * Lets one trigger fire many: at link time a group gathers the trigger objects attached to it, and
 * its Trigger passes the call on to the members in turn. Membership lives in the CGroup base,
 * while the CTriggerObject_Base side makes the group itself something that can be fired.
 */
#include "game/world/CTriggerObject.h"

#include <vector>

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CTriggerObject_Base)
QORV_DEFINE_GETAS(CTriggerObject_Base, CNamedObject)
QORV_DEFINE_RUNTIME_CLASS(CTriggerObject)
QORV_DEFINE_GETAS(CTriggerObject, CTriggerObject_Base)
QORV_DEFINE_RUNTIME_CLASS(CTriggerObGroup)
QORV_REGISTER_PLACEABLE_FACTORY(CTriggerObGroup)

void* CTriggerObGroup::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    // The trigger side is asked first, so a class known to both bases yields that side's pointer.
    if (void* base = CTriggerObject_Base::GetAs(classInfo))
        return base;
    return CGroup::GetAs(classInfo);
}

CTriggerObGroup::~CTriggerObGroup()
{
    RemoveAll();
}

uint32_t CTriggerObGroup::_onLink()
{
    const uint32_t result = CTriggerObject_Base::_onLink();
    if (result != 0)
        return result;
    const int count = CGameObject::GetAttachedCount(GetUniqueID());
    if (count <= 0)
        return 0;
    std::vector<void*> attached(static_cast<size_t>(count), nullptr);
    // Only the entries reported as written are read; a result of zero or less skips the loop.
    const int got = CGameObject::GetAttachedList(GetUniqueID(), attached.data(), count);
    for (int i = 0; i < got; ++i)
    {
        auto* object = static_cast<CGameObject*>(attached[static_cast<size_t>(i)]);
        // Attached objects of other classes are passed over, and so are groups, which are not
        // CTriggerObjects.
        if (object && object->GetAs(&CTriggerObject::s_ClassInfo))
            AddObject(object);
    }
    return 0;
}

void CTriggerObGroup::Trigger()
{
    // A member's trigger may change the group: walk a copy.
    std::vector<CGameObject*> members;
    for (const MemberList::Node* node = GetMembers().GetHead(); node; node = MemberList::GetNext(node))
        members.push_back(node->data);
    for (CGameObject* member : members)
    {
        if (auto* trigger = static_cast<CTriggerObject_Base*>(member->GetAs(&CTriggerObject_Base::s_ClassInfo)))
            trigger->Trigger();
    }
}
