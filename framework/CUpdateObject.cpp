/*
 * Takes an update object off the current manager, if there is one, during destruction.
 */
#include "framework/CUpdateObject.h"

#include "framework/CUpdateManager.h"

CUpdateObject::~CUpdateObject()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}
