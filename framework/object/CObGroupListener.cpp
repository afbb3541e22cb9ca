#include "framework/object/CObGroupListener.h"

#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CObGroupListener::s_ClassInfo("CObGroupListener");

const CRuntimeTypeInfo* CObGroupListener::GetClassID() const
{
    return &s_ClassInfo;
}

void* CObGroupListener::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}
