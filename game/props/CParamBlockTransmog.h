#pragma once
// One stage of a prop's transmogrification: what the prop becomes once its
// transmogrify health ratio falls below the stage's crush ratio. A prop's
// block names up to six of them; empty slots are skipped.
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockTransmog : public CNamedObject
{
public:
    CParamBlockTransmog();
    QORV_PLACEABLE_CLASS(CParamBlockTransmog)
    QORV_CLASS_PROPERTY_LIST(CParamBlockTransmog)
    ~CParamBlockTransmog() override;

    void SetDefaults();

    void* mpAnimObject = nullptr; // visual archetype; none keeps the model
    Qorv::Vector3 mModelScale{1.0f, 1.0f, 1.0f};
    Qorv::Vector3 mModelOffset; // in the prop's frame
    float mfCrushRatio = 0.5f;
    void* mpPhysicsParams = nullptr; // none keeps the body
    void* mpEnterExplosionEffect = nullptr;
    void* mpExplosionSound = nullptr;
    void* mpSurroundingEffect = nullptr;
    bool mbSetPropInoperable = false;
    void* mpDeathInterruptDamageZone = nullptr; // a CParamBlockStunAndDamage
};
