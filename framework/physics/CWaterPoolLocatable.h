#pragma once
// A pool of water placed in the level: a rectangle or a circle in the
// horizontal plane whose surface is the placement's height. Pools join the
// water height manager when they are initialised and stay for the level.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CLocator.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
struct Matrix4;
}

class CWaterPoolLocatable : public CPlacedLocatable
{
public:
    enum EShape
    {
        kRectangle = 0,
        kCircle = 1
    };

    CWaterPoolLocatable() = default;

    QORV_PLACEABLE_CLASS(CWaterPoolLocatable)
    QORV_CLASS_PROPERTY_LIST(CWaterPoolLocatable)
    ~CWaterPoolLocatable() override;

    // Takes centre, half lengths and axes (rectangle) or radius (circle) from a
    // placement matrix; the rectangle's z half length comes from the y scale.
    void SetUpFromPlacement(const Qorv::Matrix4& placement);
    // Strictly inside: a point on the edge or rim is outside; another shape holds none.
    bool Contains(float x, float z) const;
    float GetSurfaceHeight() const { return mCentre.y; }

    int32_t miShape = kRectangle; // "Shape"

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;

private:
    Qorv::Vector3 mXAxis{0.0f, 0.0f, 1.0f};
    Qorv::Vector3 mZAxis{0.0f, 0.0f, 1.0f};
    Qorv::Vector3 mCentre;
    float mfHalfLengthX = 0.0f;
    float mfHalfLengthZ = 0.0f;
    float mfRadiusSquared = 0.0f;
};

// A placed water point; its position joins the water locator manager at link.
class CWaterLocator : public CLocator
{
public:
    CWaterLocator() = default;

    QORV_PLACEABLE_CLASS(CWaterLocator)
    ~CWaterLocator() override;

protected:
    uint32_t _onLink() override;
};
