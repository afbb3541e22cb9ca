#include "framework/object/CGameObjectListener.h"

#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CGameObjectListener::s_ClassInfo("CGameObjectListener");

const CRuntimeTypeInfo* CGameObjectListener::GetClassID() const
{
    return &s_ClassInfo;
}

void* CGameObjectListener::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}
