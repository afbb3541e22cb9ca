/*
 * Takes a dying object off the update manager's list, if a manager exists.
 */
#include "framework/update/CUpdateObject.h"

#include "framework/update/CUpdateManager.h"

CUpdateObject::~CUpdateObject()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}
