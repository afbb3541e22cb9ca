#pragma once
// Writes spline files ("SPLN"). Points are given in space with a weight and
// stored homogeneous (x, y, z multiplied by the weight), as the reader expects.
// The counts are those of the arrays given, so damaged files (a degree above
// 3, a knot count that does not fit, falling knots) can be written as well.
#include <cstdint>
#include <vector>

namespace Qorv {
namespace Tools {

struct SSplinePoint
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float w = 1.0f;
};

struct SSplineSource
{
    uint32_t degree = 3;
    uint32_t reserved = 0;
    std::vector<SSplinePoint> points;
    std::vector<float> knots; // empty: ClampedKnots of the points and degree
};

class SplineWriter
{
public:
    // Knots of a curve that starts on its first point and ends on its last:
    // degree + 1 zeros, the interior knots 1, 2, ..., then degree + 1 copies of
    // the last value. Empty when there are fewer points than degree + 1.
    static std::vector<float> ClampedKnots(uint32_t points, uint32_t degree);
    static std::vector<uint8_t> Bytes(const SSplineSource& source, uint32_t version1 = 0, uint32_t version2 = 1);
};

} // namespace Tools
} // namespace Qorv
