#pragma once
// The tuning block of an AI car, named by its car archetype. A least body:
// the car's driving values come with the car AI; its class alone says which
// car the archetype makes (an armed car, a tank or a plain car).
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockAICar : public CNamedObject
{
public:
    CParamBlockAICar() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAICar)
    ~CParamBlockAICar() override;
};
