/*
 * Keeps the global lock flag for enabling and disabling; the list functions are empty.
 */
#include "framework/CGameObject.h"

bool CGameObject::sbEnableDisableLocked = false;

void CGameObject::InitGlobalLists()
{
}

void CGameObject::LockEnableDisable(bool locked)
{
    sbEnableDisableLocked = locked;
}

void CGameObject::MaintainDefferedLists()
{
}
