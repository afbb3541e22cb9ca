#include "framework/visual/CLightingStrategy.h"

CRuntimeTypeInfo CLightingStrategy::s_ClassInfo("CLightingStrategy");
CLightingStrategy* CLightingStrategy::smpCurrent = nullptr;

CLightingStrategy::CLightingStrategy()
{
    if (!smpCurrent)
        smpCurrent = this;
}

CLightingStrategy::~CLightingStrategy()
{
    if (smpCurrent == this)
        smpCurrent = nullptr;
}

void CLightingStrategy::FreeCurrent()
{
    CLightingStrategy* current = smpCurrent;
    smpCurrent = nullptr;
    delete current;
}
