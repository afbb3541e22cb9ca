#pragma once
// A rational B-spline curve (NURBS) of degree at most 3: homogeneous control
// points (x, y, z already multiplied by the weight w) and a non-decreasing knot
// vector whose parameter range starts at 0. Level streams carry splines as
// "SPLN" files; effects also build their own and move the points every frame.
// Reference counted: Create gives one reference and the last RemoveRef frees
// the spline with its arrays.
#include <cstddef>
#include <cstdint>

namespace Qorv {

struct Vector3;
struct Vector4;
class SerialData;
class Status;

class Spline
{
public:
    static constexpr char kFileType[5] = "SPLN";
    static constexpr uint32_t kVersion1 = 0;
    static constexpr uint32_t kVersion2 = 1;
    static constexpr uint32_t kMaxDegree = 3; // the evaluators keep four basis values

    Spline() = default;
    ~Spline();
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;

    static void* operator new(size_t size) noexcept; // null when memory runs out
    static void operator delete(void* block);

    // Degree 3 and nothing else; null when memory runs out.
    static Spline* Create();
    // Frees the spline and its arrays; null is ignored.
    static void Delete(Spline* spline);
    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint32_t GetRefCount() const { return muRefCount; }

    // Stores the counts and allocates both arrays (zeroed), freeing any earlier
    // ones. False, with no arrays, when memory runs out.
    bool Allocate(unsigned int controlPoints, unsigned int knots, unsigned int degree, unsigned int reserved);
    // Frees both arrays; the counts stay.
    void Free();
    // Writes outside the allocated arrays are ignored.
    void SetControlPoint(unsigned int i, const Vector4& point);
    void SetKnot(unsigned int i, float knot);

    // The body of a spline file (after the header). False, with status code 0
    // and no arrays, for a short stream or a spline outside the format: degree
    // above 3, knot count other than points + degree + 1, fewer points than
    // degree + 1, or falling knots.
    bool Read(SerialData* data, Status* status);

    // Degree, counts and knots fit together, so the evaluators stay in bounds.
    bool IsWellFormed() const;

    unsigned int FindSpan(float u) const;
    void EvaluateBasisFunctions(unsigned int span, float u, float* N) const;
    void EvaluateBasisFunctionDerivatives(unsigned int span, float u, float ders[2][4]) const;

    // Point at t (clamped to 0..1 over the whole parameter range). A spline that
    // is not well formed gives the origin.
    void Evaluate(float t, Vector3& point) const;
    // Point and unit tangent at t; the tangent is (0, 0, 1) where the curve's
    // derivative vanishes.
    void Evaluate(float t, Vector3& point, Vector3& tangent) const;

    // The span and basis weights of a parameter. A curve sampled at the same
    // parameters on every update, while only its control points move, prepares
    // them once: they hold until the knots, degree or counts change.
    struct Sample
    {
        unsigned int muSpan = 0;
        float mafBasis[kMaxDegree + 1] = {};
    };
    void PrepareSample(float t, Sample& sample) const;
    // The point of a prepared sample: the same as Evaluate(t, point).
    void Evaluate(const Sample& sample, Vector3& point) const;

    uint32_t GetDegree() const { return muDegree; }
    uint32_t GetReserved() const { return muReserved; }
    uint32_t GetControlPointCount() const { return muControlPointCount; }
    uint32_t GetKnotCount() const { return muKnotCount; }
    const Vector4* GetControlPoints() const { return mpControlPoints; }
    const float* GetKnots() const { return mpKnots; }

private:
    float _parameter(float t) const;
    bool _knotsRise() const;

    uint32_t muRefCount = 1;
    uint32_t muDegree = 3;
    uint32_t muReserved = 0;
    uint32_t muControlPointCount = 0;
    Vector4* mpControlPoints = nullptr;
    uint32_t muKnotCount = 0;
    float* mpKnots = nullptr;
};

} // namespace Qorv
