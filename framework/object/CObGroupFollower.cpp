/*
 * Treats two registrations with one group as a unit, so that mbListening stands for both. Changing
 * the group first stops listening, while mpGroup still names the group to leave, and does not
 * start again on the new one.
 */
#include "framework/object/CObGroupFollower.h"

#include "framework/object/CObGroup.h"

void* CObGroupFollower::GetAs(const void* classInfo)
{
    // The cast picks the base part before the address becomes a void pointer; the two bases lie at
    // different addresses.
    if (classInfo == &CObGroupListener::s_ClassInfo)
        return static_cast<CObGroupListener*>(this);
    if (classInfo == &CGameObjectListener::s_ClassInfo)
        return static_cast<CGameObjectListener*>(this);
    return nullptr;
}

CObGroupFollower& CObGroupFollower::operator=(const CObGroupFollower& other)
{
    if (this != &other)
        _setGroup(other.mpGroup);
    return *this;
}

void CObGroupFollower::_setGroup(CObGroup* group)
{
    StopListening();
    mpGroup = group;
}

bool CObGroupFollower::StartListening()
{
    if (mbListening || !mpGroup)
        return mbListening;
    if (!mpGroup->AddListener(this))
        return false;
    if (!mpGroup->AddObjectGroupListener(this))
    {
        // Undoes the first registration, so a failed start leaves nothing behind.
        mpGroup->RemoveListener(this);
        return false;
    }
    mbListening = true;
    return true;
}

void CObGroupFollower::StopListening()
{
    if (!mbListening)
        return;
    mbListening = false;
    mpGroup->RemoveObjectGroupListener(this);
    mpGroup->RemoveListener(this);
}
