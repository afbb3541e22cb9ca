/*
 * Gives effect parameters neutral starting values. Clear assigns every field, because the struct
 * declares no defaults of its own; a field added there needs a line here.
 */
#include "engine/effects/SfxParams.h"

namespace Qorv {

void SfxParams::Clear()
{
    for (int curve = 0; curve < 4; ++curve)
        for (int point = 0; point < 4; ++point)
        {
            mafColorCurves[curve][point] = 1.0f;
            mafScaleCurves[curve][point] = 1.0f;
        }
    mfSpeed = 1.0f;
    mfMovementFrequency = 0.0f;
    mfRotationSpeed = 0.0f;
    mfRotationSpeedRange = 0.0f;
    mfLifetime = 1.0f;
    mfScaleLow = 1.0f;
    mfScaleHigh = 1.0f;
    mbSharedSystem = 0;
}

} // namespace Qorv
