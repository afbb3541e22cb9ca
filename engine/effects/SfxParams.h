#pragma once
// The parameters every effect component shares, whatever draws it. Curves
// hold four control points over the normalised age.
#include <cstdint>

namespace Qorv {

struct SfxParams
{
    enum ECurve
    {
        kCurveRed = 0, // the colour curves are stored red, blue, green, alpha
        kCurveBlue = 1,
        kCurveGreen = 2,
        kCurveAlpha = 3,
    };
    enum EScaleCurve
    {
        kScaleX = 0,
        kScaleY = 1,
        kScaleZ = 2,
        kScaleTime = 3, // remaps the normalised age
    };

    // Every curve 1, speed 1, lifetime 1 s, scale range 1..1, the rest 0.
    void Clear();

    float mafColorCurves[4][4];
    float mafScaleCurves[4][4];
    float mfSpeed;
    float mfMovementFrequency;
    float mfRotationSpeed; // turns per second
    float mfRotationSpeedRange;
    float mfLifetime; // seconds; negative: unlimited
    float mfScaleLow;
    float mfScaleHigh;
    uint8_t mbSharedSystem; // every instance of the component uses one particle system
};

} // namespace Qorv
