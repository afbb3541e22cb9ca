#pragma once
// The tuning of a stun-and-damage zone. A least body: props keep one shared
// block with its defaults for the throws whose own block is unset; the zones
// that read it come later.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockStunAndDamage : public CNamedObject
{
public:
    QORV_RUNTIME_CLASS(CParamBlockStunAndDamage)
};
