/*
 * Stores, reads and evaluates rational B-spline curves. Allocate, or Read through it, sets the
 * counts and both arrays, and IsWellFormed then decides whether they can be evaluated. An
 * evaluation maps t to a knot parameter, finds the knot span that holds it, computes the basis
 * values of that span and blends the degree + 1 control points they belong to. PrepareSample and
 * the Sample form of Evaluate split this path in two, so that the span and basis can be kept while
 * the points move.
 */
#include "engine/gfx/anim/Spline.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "platform/Log.h"

#include <cmath>
#include <cstring>

namespace Qorv {

void* Spline::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &GfxOsMemTokenDefault, 16);
}

void Spline::operator delete(void* block)
{
    Memory::Free(block);
}

Spline::~Spline()
{
    Free();
}

Spline* Spline::Create()
{
    return new Spline();
}

void Spline::Delete(Spline* spline)
{
    delete spline;
}

void Spline::RemoveRef()
{
    if (--muRefCount == 0)
        delete this;
}

bool Spline::Allocate(unsigned int controlPoints, unsigned int knots, unsigned int degree, unsigned int reserved)
{
    Free();
    muControlPointCount = controlPoints;
    muKnotCount = knots;
    muDegree = degree;
    muReserved = reserved;
    const uint64_t pointBytes = uint64_t(controlPoints) * sizeof(Vector4);
    const uint64_t knotBytes = uint64_t(knots) * sizeof(float);
    // The 64-bit products keep a large count from wrapping: 0x10000000 points of 16 bytes would
    // come to 0 in 32 bits. The counts are already stored when this refuses, so it is the null
    // arrays that make IsWellFormed false afterwards.
    if (pointBytes > 0x7FFFFFFFu || knotBytes > 0x7FFFFFFFu)
        return false;
    if (controlPoints)
        mpControlPoints = static_cast<Vector4*>(Memory::Malloc(pointBytes, &GfxOsMemTokenDefault, 16));
    if (knots)
        mpKnots = static_cast<float*>(Memory::Malloc(knotBytes, &GfxOsMemTokenDefault, 16));
    if ((controlPoints && !mpControlPoints) || (knots && !mpKnots))
    {
        Log::Error("Spline", "no memory for %u control points and %u knots", controlPoints, knots);
        Free();
        return false;
    }
    if (mpControlPoints)
        std::memset(static_cast<void*>(mpControlPoints), 0, pointBytes);
    if (mpKnots)
        std::memset(mpKnots, 0, knotBytes);
    return true;
}

// Clearing the pointers keeps a later Free or the destructor from releasing the same blocks twice.
// Since the counts stay behind, code that indexes the arrays must test the pointers as well, as
// the setters do.
void Spline::Free()
{
    Memory::Free(mpControlPoints);
    Memory::Free(mpKnots);
    mpControlPoints = nullptr;
    mpKnots = nullptr;
}

void Spline::SetControlPoint(unsigned int i, const Vector4& point)
{
    if (mpControlPoints && i < muControlPointCount)
        mpControlPoints[i] = point;
}

void Spline::SetKnot(unsigned int i, float knot)
{
    if (mpKnots && i < muKnotCount)
        mpKnots[i] = knot;
}

bool Spline::Read(SerialData* data, Status* status)
{
    uint32_t points = 0, knots = 0, degree = 0, reserved = 0;
    Status result(Status::kSuccess, 0);
    if (!data->ReadU32(points, &result) || !data->ReadU32(knots, &result) || !data->ReadU32(degree, &result) ||
        !data->ReadU32(reserved, &result))
    {
        result.Set(Status::kFailure, result.Detail());
        result.CopyTo(status);
        return false;
    }
    // Anything else would index past the evaluators' four basis values or the arrays.
    if (degree > kMaxDegree || points < degree + 1 || uint64_t(knots) != uint64_t(points) + degree + 1)
    {
        // A cubic with 4 points needs 4 + 3 + 1 = 8 knots, so 7 or 9 end up here. The sum above is
        // taken in 64 bits so that a huge point count cannot wrap round to match a small knot
        // count.
        Log::Error("Spline", "spline of degree %u with %u points and %u knots is outside the format", degree, points,
                   knots);
        Status(Status::kFailure, 0).CopyTo(status);
        return false;
    }
    // The order matters: Allocate limits the byte size before 4 * points is computed, which keeps
    // that product from wrapping, and the knots can be compared only once they have been read.
    if (!Allocate(points, knots, degree, reserved) || !data->ReadElements(mpControlPoints, sizeof(float), 4 * points) ||
        !data->ReadElements(mpKnots, sizeof(float), knots) || !_knotsRise())
    {
        // At least 2 knots are asked for by now, so a null array means that Allocate failed and
        // the stream is not to blame.
        if (mpKnots)
            Log::Error("Spline", "spline file is cut short or its knots fall");
        Free();
        Status(Status::kFailure, 0).CopyTo(status);
        return false;
    }
    // An infinite knot rises as well as any, and a NaN or infinite point or
    // weight would carry into every position evaluated on the curve.
    bool finite = AllFinite(mpKnots, knots);
    for (uint32_t i = 0; i < points && finite; ++i)
    {
        const Vector4& p = mpControlPoints[i];
        finite = IsFinite(p.x) && IsFinite(p.y) && IsFinite(p.z) && IsFinite(p.w);
    }
    if (!finite)
    {
        Log::Error("Spline", "spline has a knot, point or weight that is not finite");
        Free();
        Status(Status::kFailure, 0).CopyTo(status);
        return false;
    }
    result.CopyTo(status);
    return true;
}

bool Spline::_knotsRise() const
{
    for (uint32_t i = 1; i < muKnotCount; ++i)
        if (!(mpKnots[i - 1] <= mpKnots[i])) // a NaN knot falls too
            return false;
    return true;
}

// Looks only at the arrays and the counts, in constant time. The knot values are not examined, and
// SetKnot can put them in any order, so FindSpan has to end on falling knots too.
bool Spline::IsWellFormed() const
{
    return mpControlPoints && mpKnots && muDegree <= kMaxDegree && muControlPointCount >= muDegree + 1 &&
           uint64_t(muKnotCount) == uint64_t(muControlPointCount) + muDegree + 1;
}

// Finds the span i, from p to n, with U[i] <= u < U[i + 1], by halving. For a cubic with 5 points
// and knots 0 0 0 0 1 2 2 2 2, p is 3 and n is 4; u = 1.5 starts at mid = (3 + 5) / 2 = 4 and
// stops there, as 1 <= 1.5 < 2. The spline must be well formed, or the subtraction for n can wrap.
unsigned int Spline::FindSpan(float u) const
{
    const unsigned int p = muDegree;
    const unsigned int n = muKnotCount - p - 2;
    const float* U = mpKnots;
    // The end of the range lies in no half-open span, so it is given to the last one: in the
    // example above u = 2 returns 4.
    if (u >= U[n + 1])
        return n;
    // Below the range (or NaN) there is nothing to search; the bound on the
    // search keeps knots that game code left falling from looping for ever.
    if (!(u >= U[p]))
        return p;
    unsigned int low = p, high = n + 1, mid = (low + high) / 2;
    while (!(U[mid] <= u && u < U[mid + 1]) && high - low > 1)
    {
        if (u < U[mid])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

// Builds the p + 1 basis values of the span in place, round j turning j values of degree j - 1
// into j + 1 values of degree j. With degree 1, knots 0 0 1 1, span 1 and u = 0.25, left[1] is
// 0.25 and right[1] is 0.75, which gives N = 0.75, 0.25. N[j] belongs to control point span - p +
// j, and N must have room for p + 1 floats.
void Spline::EvaluateBasisFunctions(unsigned int span, float u, float* N) const
{
    const unsigned int p = muDegree;
    const float* U = mpKnots;
    float left[kMaxDegree + 1], right[kMaxDegree + 1];
    N[0] = 1.0f;
    for (unsigned int j = 1; j <= p; ++j)
    {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        float saved = 0.0f;
        for (unsigned int r = 0; r < j; ++r)
        {
            const float sum = right[r + 1] + left[j - r];
            // The sum is the distance between two knots and is 0 when they coincide. The term then
            // counts as 0, which keeps a NaN out of the remaining values.
            const float temp = sum != 0.0f ? N[r] / sum : 0.0f;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

// Runs the same recurrence as EvaluateBasisFunctions but keeps every round, because the
// derivatives need the values of degree p - 1 and the knot differences. Row 0 of ders receives the
// basis values, row 1 their first derivatives by u.
void Spline::EvaluateBasisFunctionDerivatives(unsigned int span, float u, float ders[2][4]) const
{
    const unsigned int p = muDegree;
    const float* U = mpKnots;
    // ndu: basis functions of every degree above the diagonal, knot differences below it.
    float ndu[kMaxDegree + 1][kMaxDegree + 1];
    float left[kMaxDegree + 1], right[kMaxDegree + 1];
    ndu[0][0] = 1.0f;
    for (unsigned int j = 1; j <= p; ++j)
    {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        float saved = 0.0f;
        for (unsigned int r = 0; r < j; ++r)
        {
            ndu[j][r] = right[r + 1] + left[j - r];
            const float temp = ndu[j][r] != 0.0f ? ndu[r][j - 1] / ndu[j][r] : 0.0f;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (unsigned int j = 0; j <= p; ++j)
    {
        ders[0][j] = ndu[j][p];
        ders[1][j] = 0.0f;
    }
    // A curve of degree 0 has no slope, and p - 1 below would wrap to a huge unsigned value.
    if (p == 0)
        return;
    // Each derivative is p times the difference of two neighbouring functions of degree p - 1,
    // each divided by its knot difference; the first and the last r have only one neighbour. The
    // degree 1 example with knots 0 0 1 1 gives -1 and 1.
    for (unsigned int r = 0; r <= p; ++r)
    {
        float d = 0.0f;
        if (r >= 1 && ndu[p][r - 1] != 0.0f)
            d += ndu[r - 1][p - 1] / ndu[p][r - 1];
        if (r <= p - 1 && ndu[p][r] != 0.0f)
            d -= ndu[r][p - 1] / ndu[p][r];
        ders[1][r] = d * static_cast<float>(p);
    }
}

// Scales t by the knot that ends the parameter range, U[n + 1] in FindSpan. With an end knot of 2,
// t = 0.75 becomes 1.5. The start of the range is not added, so the knots have to begin at 0.
float Spline::_parameter(float t) const
{
    t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f; // NaN starts the curve
    return t * mpKnots[muKnotCount - muDegree - 1];
}

void Spline::Evaluate(float t, Vector3& point) const
{
    Sample sample;
    PrepareSample(t, sample);
    Evaluate(sample, point);
}

void Spline::PrepareSample(float t, Sample& sample) const
{
    // Below degree 3 only the first muDegree + 1 basis values are written, so a reused sample is
    // cleared first. A spline that is not well formed leaves the sample at zero.
    sample = Sample();
    if (!IsWellFormed())
        return;
    const float u = _parameter(t);
    sample.muSpan = FindSpan(u);
    EvaluateBasisFunctions(sample.muSpan, u, sample.mafBasis);
}

void Spline::Evaluate(const Sample& sample, Vector3& point) const
{
    // A sample prepared on another shape of curve gives the origin, never a read out of bounds.
    if (!IsWellFormed() || sample.muSpan < muDegree || sample.muSpan >= muControlPointCount)
    {
        point = Vector3::ZERO;
        return;
    }
    // Position and weight are summed apart and divided once at the end. Points (0, 0, 0, 1) and
    // (6, 0, 0, 3) with basis values of 0.5 each give x = 3 and weight 2, so the result is x =
    // 1.5.
    Vector3 sum = Vector3::ZERO;
    float weight = 0.0f;
    for (unsigned int j = 0; j <= muDegree; ++j)
    {
        const Vector4& c = mpControlPoints[sample.muSpan - muDegree + j];
        sum = sum + Vector3(c.x, c.y, c.z) * sample.mafBasis[j];
        weight += c.w * sample.mafBasis[j];
    }
    point = sum * (1.0f / weight);
}

void Spline::Evaluate(float t, Vector3& point, Vector3& tangent) const
{
    // Set before anything can return, so this tangent also stands for a malformed spline and for a
    // derivative of length 0.
    tangent = Vector3(0.0f, 0.0f, 1.0f);
    if (!IsWellFormed())
    {
        point = Vector3::ZERO;
        return;
    }
    const float u = _parameter(t);
    const unsigned int span = FindSpan(u);
    float ders[2][4];
    EvaluateBasisFunctionDerivatives(span, u, ders);
    Vector3 a[2] = {Vector3::ZERO, Vector3::ZERO};
    float w[2] = {0.0f, 0.0f};
    for (unsigned int k = 0; k < 2; ++k)
        for (unsigned int j = 0; j <= muDegree; ++j)
        {
            const Vector4& c = mpControlPoints[span - muDegree + j];
            a[k] = a[k] + Vector3(c.x, c.y, c.z) * ders[k][j];
            w[k] += c.w * ders[k][j];
        }
    const float inverse = 1.0f / w[0];
    point = a[0] * inverse;
    // The quotient rule for position over weight, using the point already divided. With the two
    // points from the example above and basis derivatives -1 and 1, a[1].x is 6 and w[1] is 2, so
    // the derivative is (6 - 1.5 * 2) / 2 = 1.5.
    const Vector3 derivative = (a[1] - point * w[1]) * inverse;
    const float length = std::sqrt(Dot(derivative, derivative));
    if (length != 0.0f)
        tangent = derivative * (1.0f / length);
}

} // namespace Qorv
