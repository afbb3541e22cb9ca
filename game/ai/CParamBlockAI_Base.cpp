#include "game/ai/CParamBlockAI_Base.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CParamBlockAI_Base)

void* CParamBlockAI_Base::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CNamedObject::GetAs(classInfo);
}
