/*
 * Gives the group listener interface its runtime class and a GetAs answering for it alone.
 */
#include "framework/object/CObGroupListener.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"

QORV_DEFINE_RUNTIME_CLASS(CObGroupListener)

void* CObGroupListener::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}
