#pragma once
// A path: a uniform cubic B-spline through its first and last control points
// (each end is mirrored into a phantom point so the curve starts and ends
// there). Parameter 0 is the first point, 1 the last; every span between two
// control points takes an equal share of the parameter. A spline read from a
// level stream keeps its file image and has no control points until the
// rendering code decodes it.
#include "engine/gfx/device/GfxBlobResource.h"

namespace Qorv {

struct Vector3;

class Spline : public GfxBlobResource
{
public:
    Spline() = default;
    ~Spline() override;

    // Copies the points (the default token). False, and the spline empty, when no
    // memory was left.
    bool SetControlPoints(const Vector3* points, unsigned int count);
    unsigned int GetControlPointCount() const { return muCount; }

    // Point at t (clamped to 0..1) and the unit first derivative there. A spline
    // of no points gives the origin; a derivative of no length gives (0, 0, 0).
    void Evaluate(float t, Vector3& point, Vector3& tangent) const;

private:
    Vector3 _controlPoint(int index) const; // mirrors the ends outward

    Vector3* mpPoints = nullptr;
    unsigned int muCount = 0;
};

} // namespace Qorv
