#include "game/ai/behaviors/B_Base.h"

#include "engine/ai/ProcessParameters.h"
#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo B_Base::s_ClassInfo("B_Base");

B_Base::B_Base(const Qorv::ProcessParameters& record) : AgentBehavior(record.muFirstParameter, record.muFrequency)
{}

B_Base::~B_Base() = default;

const CRuntimeTypeInfo* B_Base::GetClassID() const
{
    return &s_ClassInfo;
}

void* B_Base::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}
