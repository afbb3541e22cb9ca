/*
 * Writes small spline files in memory, reads them back and checks the curves against values known
 * from geometry. Most tests start from one clamped cubic, change a single property of it and pass
 * the bytes through the big-endian reader. Evaluation is checked at the ends, through its basis
 * functions, through prepared samples and with weights, while malformed images must yield null and
 * a failure status. Splines are reference counted, so a test that obtains one also releases it,
 * and the last test compares region usage to show that the memory comes back.
 */
#include "engine/gfx/anim/Spline.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/memory/StandardRegion.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/SplineFile.h"
#include "tests/support/TestMemory.h"
#include "tools/lib/gfx/SplineWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Qorv::Spline;
using Qorv::Vector3;
using Qorv::Tools::SplineWriter;
using Qorv::Tools::SSplineSource;

namespace {

// Reads a file image; null when the reader refuses it (the status then says failure).
Spline* ReadSplineFile(std::vector<uint8_t> bytes, Qorv::Status* status = nullptr)
{
    // The vector is taken by value, so the image outlives the read. The byte order has to be set
    // before Read, which takes its multi-byte numbers from this stream.
    Qorv::MemSerialData data;
    data.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    data.SetDataByteOrder(Qorv::SerialData::kBigEndian);
    return Qorv::SplineFile::Read(data, status);
}

// Six points of degree 3 need 6 + 3 + 1 = 10 knots. The four equal knots at each end clamp the
// curve to its first and last points, leaving three spans: 0..1, 1..2 and 2..3.
SSplineSource Cubic()
{
    SSplineSource source;
    source.points = {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 3, 2}, {5, 1, 2}, {6, 0, 0}};
    source.knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    return source;
}

// Compares each component on its own; t only labels a failure. A tolerance of 0 demands exact
// equality.
void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance, float t)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << "t = " << t;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << "t = " << t;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << "t = " << t;
}

TEST(SplineTest, AFileIsReadAsWrittenAndTheClampedCubicRunsFromItsFirstToItsLastPoint)
{
    SSplineSource source = Cubic();
    source.reserved = 7;
    source.points[2].w = 2.0f;
    Spline* spline = ReadSplineFile(SplineWriter::Bytes(source));
    ASSERT_NE(nullptr, spline);
    EXPECT_EQ(1u, spline->GetRefCount());
    EXPECT_EQ(3u, spline->GetDegree());
    EXPECT_EQ(7u, spline->GetReserved());
    EXPECT_EQ(6u, spline->GetControlPointCount());
    ASSERT_EQ(10u, spline->GetKnotCount());
    EXPECT_FLOAT_EQ(4.0f, spline->GetControlPoints()[2].x); // stored multiplied by the weight
    EXPECT_FLOAT_EQ(2.0f, spline->GetControlPoints()[2].w);
    EXPECT_FLOAT_EQ(2.0f, spline->GetKnots()[5]);

    // Outside 0..1 the ends hold; at exactly 1 the last span ends on the last point.
    for (float t : {-5.0f, 0.0f, NAN})
    {
        // Starting away from the expected origin makes an Evaluate that leaves its output
        // untouched fail. NaN counts as the start of the curve.
        Vector3 point(9, 9, 9);
        spline->Evaluate(t, point);
        ExpectNear(Vector3(0, 0, 0), point, 1e-6f, t);
    }
    for (float t : {1.0f, 3.0f})
    {
        Vector3 point, tangent;
        spline->Evaluate(t, point, tangent);
        ExpectNear(Vector3(6, 0, 0), point, 1e-5f, t);
        // A clamped end is tangent to its last leg, (1, -1, -2) normalised.
        ExpectNear(Vector3(1, -1, -2) * (1.0f / std::sqrt(6.0f)), tangent, 1e-5f, t);
    }
    spline->RemoveRef();
}

TEST(SplineTest, BasisFunctionsSumToOneAndTheirDerivativesMatchDifferences)
{
    Spline* spline = ReadSplineFile(SplineWriter::Bytes(Cubic()));
    ASSERT_NE(nullptr, spline);
    const float h = 1e-3f;
    for (float u : {0.0f, 0.3f, 1.0f, 1.5f, 2.2f, 2.99f, 3.0f})
    {
        const unsigned int span = spline->FindSpan(u);
        // The span is the index of the knot at or below u: 0.3 gives 3, 1.0 gives 4 and 2.2 gives
        // 5. The last knot, 3.0, has no span to its right, so it stays in span 5.
        EXPECT_EQ(u >= 3.0f ? 5u : 3u + static_cast<unsigned int>(u), span) << u;
        float N[4], ders[2][4], lower[4], upper[4];
        spline->EvaluateBasisFunctions(span, u, N);
        spline->EvaluateBasisFunctionDerivatives(span, u, ders);
        // Both neighbours keep the span of u, even where u - h or u + h crosses a knot. Each N[j]
        // then belongs to the same control point and polynomial piece on both sides, which the
        // central difference needs.
        spline->EvaluateBasisFunctions(span, u - h, lower);
        spline->EvaluateBasisFunctions(span, u + h, upper);
        float sum = 0.0f, slope = 0.0f;
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_NEAR(N[j], ders[0][j], 1e-6f) << u;
            EXPECT_NEAR((upper[j] - lower[j]) / (2 * h), ders[1][j], 2e-3f) << u << " " << j;
            sum += N[j];
            // Because the functions sum to the constant 1, their derivatives must sum to 0.
            slope += ders[1][j];
        }
        EXPECT_NEAR(1.0f, sum, 1e-6f) << u;
        EXPECT_NEAR(0.0f, slope, 1e-5f) << u;
    }
    spline->RemoveRef();
}

TEST(SplineTest, PreparedSamplesFollowMovingControlPointsAndRefuseAnotherShape)
{
    SSplineSource source = Cubic();
    // One unequal weight makes the curve rational, so the prepared path must also divide by the
    // blended weight to agree with the direct one.
    source.points[3].w = 3.0f;
    Spline* spline = ReadSplineFile(SplineWriter::Bytes(source));
    ASSERT_NE(nullptr, spline);
    const float ts[] = {-1.0f, 0.0f, 0.2f, 0.5f, 0.77f, 1.0f, NAN};
    Spline::Sample samples[7];
    for (int i = 0; i < 7; ++i)
        spline->PrepareSample(ts[i], samples[i]);
    // The samples are prepared once, before the loop. The second pass compares them after point 2
    // has moved, which works because span and basis values depend on t and the knots, not on the
    // control points.
    for (int move = 0; move < 2; ++move)
    {
        for (int i = 0; i < 7; ++i)
        {
            Vector3 expected, actual;
            spline->Evaluate(ts[i], expected);
            spline->Evaluate(samples[i], actual);
            ExpectNear(expected, actual, 1e-6f, ts[i]);
        }
        spline->SetControlPoint(2, Qorv::Vector4(-3.0f, 7.0f, 1.0f, 1.0f));
    }

    // A sample of a longer curve points past this one's control points.
    Spline::Sample foreign;
    // A cubic in span 40 would use points 37 to 40, but this curve has only 0 to 5. The nonzero
    // basis value would pull one in; instead the result must be the origin, not the old 9s.
    foreign.muSpan = 40;
    foreign.mafBasis[0] = 1.0f;
    Vector3 point(9, 9, 9);
    spline->Evaluate(foreign, point);
    ExpectNear(Vector3(0, 0, 0), point, 0.0f, 0.0f);
    spline->RemoveRef();
}

TEST(SplineTest, WeightsMakeARationalCurveAndEqualWeightsChangeNothing)
{
    // A quarter of the unit circle: degree 2, middle weight sqrt(1/2).
    SSplineSource arc;
    // The weight is what makes the arc round. At t = 0.5 the blend gives x = y = (0.25 + 0.5 *
    // 0.7071) / (0.5 + 0.5 * 0.7071) = 0.7071, at radius 1; with a middle weight of 1 it would be
    // 0.75, at radius 1.061.
    arc.degree = 2;
    arc.points = {{1, 0, 0}, {1, 1, 0, std::sqrt(0.5f)}, {0, 1, 0}};
    Spline* circle = ReadSplineFile(SplineWriter::Bytes(arc));
    ASSERT_NE(nullptr, circle);
    // A weight of 3 on every point appears in both numerator and denominator and cancels, so this
    // curve must match the plain cubic.
    SSplineSource heavy = Cubic();
    for (auto& p : heavy.points)
        p.w = 3.0f;
    Spline* plain = ReadSplineFile(SplineWriter::Bytes(Cubic()));
    Spline* scaled = ReadSplineFile(SplineWriter::Bytes(heavy));
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, scaled);
    // The step 0.125 is exact in binary, so the loop reaches 1.0 itself and tests both ends.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f)
    {
        Vector3 point, tangent, alone;
        circle->Evaluate(t, point, tangent);
        circle->Evaluate(t, alone);
        ExpectNear(point, alone, 1e-6f, t);
        EXPECT_NEAR(1.0f, std::sqrt(Qorv::Dot(point, point)), 1e-5f) << t;
        EXPECT_NEAR(0.0f, Qorv::Dot(point, tangent), 1e-4f) << t;                 // along the circle
        EXPECT_NEAR(1.0f, point.x * tangent.y - point.y * tangent.x, 1e-4f) << t; // anticlockwise

        Vector3 a, b, ta, tb;
        plain->Evaluate(t, a, ta);
        scaled->Evaluate(t, b, tb);
        ExpectNear(a, b, 1e-5f, t);
        ExpectNear(ta, tb, 1e-5f, t);
    }
    circle->RemoveRef();
    plain->RemoveRef();
    scaled->RemoveRef();
}

TEST(SplineTest, WhereTheDerivativeVanishesTheTangentPointsAlongZ)
{
    // Every point the same: the curve stands still everywhere.
    Spline* spline = Spline::Create();
    ASSERT_NE(nullptr, spline);
    // Four points of degree 3 take 4 + 3 + 1 = 8 knots. Four zeros and four ones leave a single
    // span.
    ASSERT_TRUE(spline->Allocate(4, 8, 3, 0));
    for (unsigned int i = 0; i < 4; ++i)
        spline->SetControlPoint(i, Qorv::Vector4(2, 2, 2, 1));
    for (unsigned int i = 0; i < 8; ++i)
        spline->SetKnot(i, i < 4 ? 0.0f : 1.0f);
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        Vector3 point, tangent;
        spline->Evaluate(t, point, tangent);
        ExpectNear(Vector3(2, 2, 2), point, 1e-6f, t);
        // A zero derivative has no direction and normalising it would divide by zero, so a fixed
        // unit vector is expected, compared exactly.
        EXPECT_EQ(Vector3(0, 0, 1), tangent) << t;
    }
    Spline::Delete(spline);
    Spline::Delete(nullptr);
}

TEST(SplineTest, FilesOutsideTheFormatGiveNoSpline)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Applies one change to a fresh valid source, so cases do not affect each other.
    auto with = [](auto change) {
        SSplineSource source = Cubic();
        change(source);
        return SplineWriter::Bytes(source);
    };
    const std::vector<uint8_t> good = SplineWriter::Bytes(Cubic());
    std::vector<uint8_t> wrongType = good;
    wrongType[7] = 'X';
    // Where a change would also upset the knot count, the knots are replaced to keep points +
    // degree + 1 true: degree 4 gets 6 + 4 + 1 = 11 and two points get 2 + 3 + 1 = 6. Only the
    // named fault is then left to refuse. The truncated points image keeps 32 + 16 * 5 = 112
    // bytes, five of the six points.
    std::vector<Case> cases = {
        {"versions swapped", SplineWriter::Bytes(Cubic(), 1, 0)},
        {"another file type", wrongType},
        {"degree 4", with([](SSplineSource& s) {
             s.degree = 4;
             s.knots = {0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2};
         })},
        {"knot count short of points + degree + 1", with([](SSplineSource& s) { s.knots.pop_back(); })},
        {"knot count beyond it", with([](SSplineSource& s) { s.knots.push_back(3); })},
        {"falling knots", with([](SSplineSource& s) { s.knots[5] = 0.5f; })},
        {"an infinite last knot", with([](SSplineSource& s) { s.knots.back() = INFINITY; })},
        {"a NaN weight", with([](SSplineSource& s) { s.points[2].w = NAN; })},
        {"an infinite point", with([](SSplineSource& s) { s.points[1].y = -INFINITY; })},
        {"fewer points than the degree needs", with([](SSplineSource& s) {
             s.points.resize(2);
             s.knots = {0, 0, 0, 0, 1, 1};
         })},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"counts cut short", std::vector<uint8_t>(good.begin(), good.begin() + 28)},
        {"points cut short", std::vector<uint8_t>(good.begin(), good.begin() + 32 + 16 * 5)},
        {"knots cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases)
    {
        // Starting from success proves that the failure code was set by the reader.
        Qorv::Status status(Qorv::Status::kSuccess, 0);
        EXPECT_EQ(nullptr, ReadSplineFile(c.bytes, &status)) << c.what;
        EXPECT_EQ(Qorv::Status::kFailure, status.Code()) << c.what;
    }
    Qorv::Status status;
    // The unchanged image must load, which ties the refusals above to their changes.
    Spline* spline = ReadSplineFile(good, &status);
    EXPECT_TRUE(status.Succeeded());
    ASSERT_NE(nullptr, spline);
    spline->RemoveRef();
}

TEST(SplineTest, AllocatingAgainGivesBackTheEarlierArrays)
{
    // Usage is summed over three regions, so the test need not know which one holds the object and
    // which its arrays.
    Qorv::Memory::Region* regions[] = {GetTestRegion(kTestRegionMem2), GetTestRegion(kTestRegionMem1),
                                       GetTestRegion(kTestRegionScratch)};
    auto used = [&regions] {
        uint64_t bytes = 0;
        for (auto* region : regions)
            bytes += static_cast<Qorv::Memory::StandardRegion*>(region)->GetUsedBytes();
        return bytes;
    };
    const uint64_t before = used();
    Spline* spline = Spline::Create();
    ASSERT_NE(nullptr, spline);
    ASSERT_TRUE(spline->Allocate(6, 10, 3, 0));
    const uint64_t once = used();
    ASSERT_TRUE(spline->Allocate(6, 10, 3, 0));
    // Equal usage after a second allocation of the same size means the first arrays were released,
    // not leaked.
    EXPECT_EQ(once, used());
    // Valid knots are 0 to 9 and valid points 0 to 5, so both writes fall one past the end.
    spline->SetKnot(10, 1.0f); // past the array: ignored
    spline->SetControlPoint(6, Qorv::Vector4(1, 1, 1, 1));
    spline->RemoveRef();
    EXPECT_EQ(before, used());
}

} // namespace
