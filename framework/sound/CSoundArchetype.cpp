#include "framework/sound/CSoundArchetype.h"

#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CSoundArchetype::s_ClassInfo("CSoundArchetype");

const CRuntimeTypeInfo* CSoundArchetype::GetClassID() const
{
    return &s_ClassInfo;
}

void* CSoundArchetype::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CNamedObject::GetAs(classInfo);
}

CSoundArchetype* CSoundArchetype::GetArchetype(const char* name)
{
    if (!name || !CObjectRegistry::spCurrentManager)
        return nullptr;
    CNamedObject* object = CObjectRegistry::spCurrentManager->GetObjectByName(name);
    return object ? static_cast<CSoundArchetype*>(object->GetAs(&s_ClassInfo)) : nullptr;
}
