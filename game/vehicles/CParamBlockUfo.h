#pragma once
// The saucer's tuning block ("UFOParams"). A least body: it reads only what
// the on-foot alien's way into and out of the saucer uses; a label the stream
// does not hold keeps its default.
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockUfo : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockUfo)
    QORV_CLASS_PROPERTY_LIST(CParamBlockUfo)

    float mfEntryZoneRadius = 0.6f;                     // "Entry Zone Radius", m
    Qorv::Vector3 mEntryZoneOffset{0.0f, -2.75f, 0.0f}; // "Entry Zone Offset", saucer frame (x side, y up, z forward)
    Qorv::Vector3 mEntryHatchOffset{0.0f, -0.5f, 0.0f}; // "Entry Hatch Offset", world axes
    float mfExitCamYOffset = 1.5f;                      // "UFO Exit Cam Y Offset", m
    float mfExitCamXZOffset = 6.0f;                     // "UFO Exit Cam XZ Offset", m
};
