/*
 * Answers casts by the address of the class info: each class matches its own, then asks its
 * parent, so a CParamBlockBehavior_Base also passes as a CParamBlockBehavior.
 */
#include "game/ai/behaviors/CParamBlockBehavior.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CParamBlockBehavior)
QORV_DEFINE_RUNTIME_CLASS(CParamBlockBehavior_Base)

void* CParamBlockBehavior::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CNamedObject::GetAs(classInfo);
}

void* CParamBlockBehavior_Base::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CParamBlockBehavior::GetAs(classInfo);
}
