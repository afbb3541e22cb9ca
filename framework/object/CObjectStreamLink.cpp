/*
 * Forwards each call to the property factory, the instance linker or a level registry, and keeps
 * no state of its own. The object classes reach the loader through these calls instead of naming
 * those engine parts themselves.
 */
#include "framework/object/CObjectStreamLink.h"

#include "engine/core/asset/UidListManager.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "framework/object/CGameObject.h"

uint64_t CObjectStreamLink::GetCurrentId()
{
    return Qorv::PropertyObjectFactory::GetCurrentContext().muId;
}

const char* CObjectStreamLink::GetCurrentName()
{
    // The name is not copied here, so use it while its record is still the current one.
    return Qorv::PropertyObjectFactory::GetCurrentContext().macName;
}

// The loader noted references under the pointer the class's CreateOb returned:
// the game object part is the first base of every class of the model.
bool CObjectStreamLink::LinkObject(CGameObject* object)
{
    Qorv::InstancePropertyLinker::LinkObject(object);
    return true;
}

int CObjectStreamLink::GetAttachedCount(uint64_t id)
{
    return Qorv::UidListManager::GetAttachedCount(id);
}

int CObjectStreamLink::GetAttachedList(uint64_t id, void** out, int capacity)
{
    return Qorv::UidListManager::GetAttachedList(id, out, capacity);
}

bool CObjectStreamLink::RegisterInitStruct(void* owner, void* structure, unsigned int size)
{
    // The owner pointer ties the two calls together: CPlacedLocatable passes the same this here
    // from _onPostStuff and to RestoreInitStruct from _onInit.
    return Qorv::InitStructRegistry::Register(owner, structure, size);
}

bool CObjectStreamLink::RestoreInitStruct(void* owner, void* structure, unsigned int size)
{
    return Qorv::InitStructRegistry::RestoreStruct(owner, structure, size);
}
