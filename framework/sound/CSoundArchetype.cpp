#include "framework/sound/CSoundArchetype.h"

#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"

QORV_DEFINE_RUNTIME_CLASS(CSoundArchetype)
QORV_DEFINE_GETAS(CSoundArchetype, CNamedObject)

CSoundArchetype* CSoundArchetype::GetArchetype(const char* name)
{
    if (!name || !CObjectRegistry::spCurrentManager)
        return nullptr;
    CNamedObject* object = CObjectRegistry::spCurrentManager->GetObjectByName(name);
    return object ? static_cast<CSoundArchetype*>(object->GetAs(&s_ClassInfo)) : nullptr;
}
