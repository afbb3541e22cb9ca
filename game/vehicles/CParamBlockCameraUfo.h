#pragma once
// Four camera numbers for the saucer. Nothing looks them up: the saucer's
// cameras take their settings from the local player's camera blocks.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockCameraUfo : public CNamedObject
{
public:
    CParamBlockCameraUfo();
    QORV_PLACEABLE_CLASS(CParamBlockCameraUfo)
    QORV_CLASS_PROPERTY_LIST(CParamBlockCameraUfo)

    void SetDefaults();

    float mfCameraRadius = 0.0f;
    float mfCameraVerticalOffset = 0.0f;
    float mfCameraLookAtOffset = 0.0f;
    float mfCameraRotateSpeed = 0.0f;
};
