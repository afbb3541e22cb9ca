/*
 * Gives the listener interface its runtime class and a GetAs that answers for that class alone.
 */
#include "framework/object/CGameObjectListener.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"

QORV_DEFINE_RUNTIME_CLASS(CGameObjectListener)

void* CGameObjectListener::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}
