#include "framework/object/CLocator.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CLocator::s_ClassInfo("CLocator");
Qorv::PropertyObjectFactory::ClassInfo CLocator_ClassInfo("CLocator", &CLocator::CreateOb, &CLocator::StaticPostStuff);

CLocator::~CLocator() = default;

const CRuntimeTypeInfo* CLocator::GetClassID() const
{
    return &s_ClassInfo;
}

void* CLocator::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CPlacedLocatable::GetAs(classInfo);
}

void* CLocator::CreateOb()
{
    return CreateObOf<CLocator>();
}

bool CLocator::StaticPostStuff(void* object)
{
    return StaticPostStuffOf<CLocator>(object);
}

uint32_t CLocator::_onPostStuff()
{
    const uint32_t result = CPlacedLocatable::_onPostStuff();
    if (result != 0)
        return result;
    Qorv::Vector3 scale;
    StuffedMatrixBreakdown(mPosition, scale, mRotation);
    return 0;
}
