// The engine camera (defaults, screen and world coordinates, its frustums,
// what Begin loads into the context and the device) and the frustum's sphere
// and box tests.
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/view/Camera.h"
#include "engine/gfx/view/Frustum.h"
#include "platform/gx/Gx.h"
#include "tests/support/CameraPtr.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;

namespace {

// The returned pointer owns the camera's reference and releases it at the end of the test, also
// when an ASSERT ends the test early.
QorvTest::CameraPtr MakeCamera()
{
    return QorvTest::CameraPtr(Camera::Create());
}

TEST(CameraTest, NewCameraHasTheDefaults)
{
    QorvTest::CameraPtr camera = MakeCamera();
    EXPECT_EQ(camera->GetProjectionMode(), Camera::Perspective);
    EXPECT_FLOAT_EQ(camera->GetHorizFov(), Qorv::kPi / 2);
    EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 16.0f / 9.0f);
    // The values come in pairs, minimum before maximum, with near and far last. The default near
    // plane of -1 lies behind the eye, so the perspective tests below set near and far themselves.
    const float clip[6] = {-1, 1, -1, 1, -1, 1};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(camera->GetClipPlane(static_cast<Camera::ClipPlane>(i)), clip[i]);
    // A viewport is x, y, width and height, so z and w are the size.
    const Vector4 viewport(0, 0, 480, 272);
    EXPECT_EQ(camera->GetViewport().z, viewport.z);
    EXPECT_EQ(camera->GetViewport().w, viewport.w);
    EXPECT_TRUE(camera->GetScissorTestState().mbEnabled);
    EXPECT_EQ(camera->GetScissorTestState().mRect.z, 480.0f);
    EXPECT_EQ(camera->GetScissorTestState().mRect.w, 272.0f);
    EXPECT_EQ(camera->GetRaster(), nullptr);
    EXPECT_EQ(camera->GetLeft(), Vector3(1, 0, 0));
    EXPECT_EQ(camera->GetAt(), Vector3(0, 0, 1));

    camera->SetAt(Vector3(0, 0, 0));
    EXPECT_EQ(camera->GetAt(), Vector3(0, 0, 1)) << "a zero axis becomes +z";
    camera->SetUp(Vector3(0, 3, 0));
    EXPECT_EQ(camera->GetUp(), Vector3(0, 1, 0)) << "axes are normalised";
    // Only the viewport is set. The scissor has to take over its rectangle and be marked modified,
    // or drawing would stay clipped to the old area.
    camera->SetViewport(Vector4(10, 20, 640, 480));
    EXPECT_EQ(camera->GetScissorTestState().mRect.x, 10.0f) << "the scissor follows the viewport";
    EXPECT_TRUE(camera->GetScissorTestState().mbModified);
}

// Screen x and y run from 0 to 1 across the view, with x = 0 at the left edge, and screen z is the
// distance ahead of the eye. With a field of view of 90 degrees, x is 0.5 - left / (2 * depth).
TEST(CameraTest, ScreenAndWorldCoordinatesRoundTrip)
{
    QorvTest::CameraPtr camera = MakeCamera();
    camera->SetPosition(Vector3(1, 2, 3));
    // Looking along +x: left is +z, up is +y.
    camera->SetAt(Vector3(1, 0, 0));
    camera->SetLeft(Vector3(0, 0, 1));
    Vector3 screen;
    // The point is 10 ahead of the eye at (1, 2, 3) and off neither axis, so it lands in the
    // centre with a depth of 10.
    ASSERT_TRUE(camera->GetScreenCoords(screen, Vector3(11, 2, 3)));
    EXPECT_FLOAT_EQ(screen.x, 0.5f);
    EXPECT_FLOAT_EQ(screen.y, 0.5f);
    EXPECT_FLOAT_EQ(screen.z, 10.0f);
    // The left edge of the field of view (90 degrees: as far left as ahead).
    ASSERT_TRUE(camera->GetScreenCoords(screen, Vector3(11, 2, 13)));
    EXPECT_NEAR(screen.x, 0.0f, 1e-6f);

    // The points lie on both sides of the view axis. The last one is 0.5 ahead and 0.1 to the
    // right, so its screen x is 0.5 + 0.1 / 1 = 0.6, and the way back has to restore it from that
    // and the depth.
    for (const Vector3& p : {Vector3(5, 0, 0), Vector3(20, -7, 9), Vector3(1.5f, 2.1f, 2.9f)})
    {
        Vector3 back;
        ASSERT_TRUE(camera->GetScreenCoords(screen, p));
        ASSERT_TRUE(camera->GetWorldCoords(back, screen));
        EXPECT_NEAR(back.x, p.x, 1e-4f);
        EXPECT_NEAR(back.y, p.y, 1e-4f);
        EXPECT_NEAR(back.z, p.z, 1e-4f);
    }

    Vector3 untouched(7, 7, 7);
    // Depth is 0 beside the eye and -5 for the point behind it. The projection divides by depth,
    // so both are refused, and the output keeps its old value.
    EXPECT_FALSE(camera->GetScreenCoords(untouched, Vector3(1, 5, 3))) << "beside the eye";
    EXPECT_FALSE(camera->GetScreenCoords(untouched, Vector3(-4, 2, 3))) << "behind the eye";
    EXPECT_EQ(untouched, Vector3(7, 7, 7));
    EXPECT_FALSE(camera->GetWorldCoords(untouched, Vector3(0.5f, 0.5f, 0)));
    // The tangent of half the angle is 0 here and would be a divisor, so even a point straight
    // ahead is refused.
    camera->SetHorizFov(0.0f);
    EXPECT_FALSE(camera->GetScreenCoords(untouched, Vector3(11, 2, 3))) << "no field of view";
}

TEST(CameraTest, PerspectiveFrustumsAndTheGuardBand)
{
    QorvTest::CameraPtr camera = MakeCamera();
    camera->SetClipPlane(Camera::Near, 1.0f);
    camera->SetClipPlane(Camera::Far, 100.0f);
    camera->SetViewport(Vector4(0, 0, 640, 480));
    camera->SetAspectRatio(4.0f / 3.0f);
    // The planes are computed from the settings made above, so this call has to come after the
    // last of them.
    camera->ComputeFrustum();
    const Frustum& view = camera->GetFrustum();
    const Frustum& guard = camera->GetGuardBandFrustum();
    // Looking along +z from the origin: left is +x.
    struct SCase
    {
        Vector3 mPoint;
        int miView, miGuard;
    } cases[] = {
        {Vector3(0, 0, 50), Frustum::Inside, Frustum::Inside},
        {Vector3(0, 0, 0.5f), Frustum::Outside, Frustum::Outside}, // before the near plane
        {Vector3(0, 0, 150), Frustum::Outside, Frustum::Outside},  // beyond the far plane
        {Vector3(20, 0, 10), Frustum::Outside, Frustum::Inside},   // only the guard band
        {Vector3(0, 0, -10), Frustum::Outside, Frustum::Outside},  // behind
        {Vector3(-70, 0, 10), Frustum::Outside, Frustum::Outside}, // beyond 6.4 x the width
    };
    for (const SCase& c : cases)
    {
        // A radius of 0 turns the sphere test into a point test. At z = 10 the view reaches x = 10
        // and the guard band about x = 64, so x = 20 lies between the two and x = -70 lies outside
        // both.
        const Sphere point{c.mPoint, 0.0f};
        EXPECT_EQ(view.TestSphere(point), c.miView) << c.mPoint.x << " " << c.mPoint.z;
        EXPECT_EQ(guard.TestSphere(point), c.miGuard) << c.mPoint.x << " " << c.mPoint.z;
    }
    // The guard band is 4095 / 640 times as wide: its side plane's slope.
    const Plane& side = guard.GetClipPlane(Frustum::Left);
    EXPECT_NEAR(-side.nz / side.nx, 4095.0f / 640.0f, 1e-3f);
    // This is the sine of the angle between the side planes of the view and of the guard band. The
    // half-angles are 45 degrees and about 81.1 degrees, so it is the sine of about 36.1 degrees,
    // or 0.589.
    EXPECT_NEAR(camera->GetGuardBandSine(), std::sin(std::atan(4095.0f / 640.0f) - Qorv::kPi / 4), 1e-6f);
    // At distance 1 the guard band's edge is (k - 1) * tan(h) beyond the view's, where k is the
    // ratio of widths and h the half-angle. Multiplying by cos(h) gives the distance to the view's
    // side plane, (k - 1) * sin(h). That is 5.398 * 0.707 = 3.82 across and 7.531 * 0.6 = 4.52 up,
    // so the horizontal one is the shortest.
    const float gx = (4095.0f / 640.0f - 1.0f) * std::sin(Qorv::kPi / 4);
    const float gy = (4095.0f / 480.0f - 1.0f) * std::sin(std::atan(0.75f));
    EXPECT_NEAR(camera->GetShortestGuardDistance(), std::fmin(gx, gy), 1e-5f);
}

TEST(CameraTest, OrthographicAndParallelFrustumsEncloseWhatTheyShow)
{
    QorvTest::CameraPtr camera = MakeCamera();
    camera->SetPosition(Vector3(0, 0, -5));
    camera->SetProjectionMode(Camera::Orthographic);
    // Near and far are distances from the eye at z = -5, so the box runs from z = -4 to z = 15 in
    // the world. The points at -4.5 and 15.5 are just outside it.
    camera->SetClipPlanes(-4, 4, -3, 3, 1, 20);
    camera->ComputeFrustum();
    const Frustum& view = camera->GetFrustum();
    EXPECT_EQ(view.TestSphere({Vector3(-3.9f, 2.9f, 5), 0}), Frustum::Inside) << "right is -left";
    EXPECT_EQ(view.TestSphere({Vector3(3.9f, -2.9f, 14), 0}), Frustum::Inside);
    EXPECT_EQ(view.TestSphere({Vector3(4.1f, 0, 5), 0}), Frustum::Outside);
    EXPECT_EQ(view.TestSphere({Vector3(0, 3.1f, 5), 0}), Frustum::Outside);
    EXPECT_EQ(view.TestSphere({Vector3(0, 0, -4.5f), 0}), Frustum::Outside) << "before near";
    EXPECT_EQ(view.TestSphere({Vector3(0, 0, 15.5f), 0}), Frustum::Outside) << "beyond far";

    // Held by value, because a reference would show whatever the next ComputeFrustum leaves there
    // and the comparison would prove nothing.
    const Plane guardBefore = camera->GetGuardBandFrustum().GetClipPlane(Frustum::Left);
    camera->SetProjectionMode(Camera::Parallel);
    camera->SetClipPlane(Camera::Near, 2.0f);
    camera->ComputeFrustum(); // half-width 2 tan(45) = 2, half-height 2 / (16/9)
    // The half-height is 2 / (16/9) = 1.125, which lies between the 1.1 accepted here and the 1.2
    // refused below. The frustum reference taken earlier sees the recomputed planes.
    EXPECT_EQ(view.TestSphere({Vector3(1.9f, 1.1f, 0), 0}), Frustum::Inside);
    EXPECT_EQ(view.TestSphere({Vector3(2.1f, 0, 0), 0}), Frustum::Outside);
    EXPECT_EQ(view.TestSphere({Vector3(0, 1.2f, 0), 0}), Frustum::Outside);
    EXPECT_EQ(camera->GetGuardBandFrustum().GetClipPlane(Frustum::Left).d, guardBefore.d)
        << "the guard band keeps its planes";
}

TEST(CameraTest, BeginLoadsViewAndProjectionIntoContextAndDevice)
{
    std::vector<uint32_t> fifo(4096);
    // The size is given in bytes: 4096 words of 4 bytes are 16384. The vector is declared first,
    // so it outlives the shutdown at the end of the test.
    Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    RenderInternals::Reset();
    QorvTest::RecordingGxBackend gpu;
    RenderContext* previous = RenderContext::GetCurrent();
    auto context = std::make_unique<RenderContext>();
    RenderContext::SetCurrent(context.get());
    context->SetWorldMatrix(Matrix4::IDENTITY);

    QorvTest::CameraPtr camera = MakeCamera();
    camera->SetPosition(Vector3(0, 0, -10));
    camera->SetClipPlane(Camera::Near, 1.0f);
    camera->SetClipPlane(Camera::Far, 101.0f);
    camera->SetViewport(Vector4(0, 0, 640, 480));
    // Sends out commands still waiting from the setup before the recording is cleared, so that
    // what is found afterwards comes from Begin.
    Gx::Flush();
    gpu.mCommands.clear();
    camera->Begin();
    EXPECT_EQ(Camera::GetCurrentCamera(), camera.get());
    EXPECT_TRUE(camera->IsBegun());
    EXPECT_EQ(context->GetScissorTestState(), &camera->GetScissorTestState());
    Matrix4 view;
    camera->GetViewMatrix(view);
    EXPECT_EQ(context->GetMatrix(RenderContext::kMatrixView).m[14], view.m[14]);
    Gx::Flush();

    // A point on the near plane lands at clip depth 0, one on the far plane at w.
    const Gx::Command* projection = nullptr;
    const Gx::Command* position = nullptr;
    // The loop does not stop at a match, so the last command of each kind counts. Both pointers
    // refer into mCommands and must not be used once it is cleared below.
    for (const Gx::Command& c : gpu.mCommands)
    {
        if (c.meKind == Gx::kCmdSetProjection)
            projection = &c;
        if (c.meKind == Gx::kCmdLoadPosMtx)
            position = &c;
    }
    ASSERT_NE(projection, nullptr);
    ASSERT_NE(position, nullptr);
    // The position matrix has three rows of four values, so index 11 is the z translation. The
    // projection below is stored by columns instead, and index 11 there is what z contributes to
    // w.
    EXPECT_EQ(position->mafValues[11], -10.0f) << "the world origin lies 10 ahead, down view -z";
    const float* p = projection->mafValues; // column-major
    for (float depth : {1.0f, 101.0f, 51.0f})
    {
        const float z = -depth; // view space looks down -z
        const float clipZ = p[10] * z + p[14];
        const float clipW = p[11] * z + p[15];
        // The -1 marks a depth without an exact expectation. Depth is not linear in perspective:
        // with w equal to the depth, p[10] and p[14] are both -1.01, and the middle distance of 51
        // already gives 50.5 / 51 = 0.99.
        const float expected = depth == 1.0f ? 0.0f : depth == 101.0f ? 1.0f : -1.0f;
        if (expected >= 0.0f)
            EXPECT_NEAR(clipZ / clipW, expected, 1e-5f) << "depth " << depth;
        else
            EXPECT_GT(clipZ / clipW, 0.0f);
    }
    EXPECT_NEAR(context->GetMatrix(RenderContext::kMatrixProjection)(2, 3), -1.0f, 1e-6f);

    // An orthographic camera: depth from 0 at near to 1 at far, w stays 1.
    camera->SetProjectionMode(Camera::Orthographic);
    // With near 2 and far 12, the two equations checked below give -0.1 for value 10 and -0.2 for
    // value 14: 0.2 - 0.2 = 0 at near and 1.2 - 0.2 = 1 at far.
    camera->SetClipPlanes(-1, 1, -1, 1, 2, 12);
    gpu.mCommands.clear();
    camera->Begin();
    Gx::Flush();
    for (const Gx::Command& c : gpu.mCommands)
        if (c.meKind == Gx::kCmdSetProjection)
        {
            EXPECT_NEAR(c.mafValues[10] * -2.0f + c.mafValues[14], 0.0f, 1e-6f);
            EXPECT_NEAR(c.mafValues[10] * -12.0f + c.mafValues[14], 1.0f, 1e-6f);
            EXPECT_EQ(c.mafValues[15], 1.0f);
        }

    camera->End();
    EXPECT_EQ(Camera::GetCurrentCamera(), nullptr);
    EXPECT_FALSE(camera->IsBegun());
    // The camera is released between Begin and End on purpose. The context holds a pointer to the
    // camera's own scissor state, which would dangle if the camera did not take it back.
    camera->Begin();
    camera.reset();
    EXPECT_EQ(context->GetScissorTestState(), context->GetDefaultScissorTestState())
        << "a released camera hands the scissor back";
    EXPECT_EQ(Camera::GetCurrentCamera(), nullptr);
    // The previous context is restored before this one is destroyed, so the current pointer does
    // not refer to a dead object.
    RenderContext::SetCurrent(previous);
    context.reset();
    Gx::Shutdown();
    RenderInternals::Reset();
}

// Setting the raster it holds, when the camera holds the only reference,
// must not let it go on the way (a release first would free it).
TEST(CameraTest, TheRenderTargetIsHeldUntilReplacedOrTheCameraGoes)
{
    Raster* a = Raster::Create();
    Raster* b = Raster::Create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A plain pointer is used here because the test releases the camera itself and looks at the
    // raster afterwards.
    Camera* camera = Camera::Create();
    camera->SetRaster(a);
    EXPECT_EQ(2, a->GetRefCount());
    a->RemoveRef();
    // The camera has the only reference now, so the count has to stay at 1 through a call that
    // both takes and drops one.
    camera->SetRaster(a);
    ASSERT_EQ(a, camera->GetRaster());
    EXPECT_EQ(1, a->GetRefCount());

    a->AddRef(); // this test's, to see a after the swap
    camera->SetRaster(b);
    EXPECT_EQ(1, a->GetRefCount());
    EXPECT_EQ(2, b->GetRefCount());
    camera->SetRaster(nullptr); // the frame buffer
    EXPECT_EQ(nullptr, camera->GetRaster());
    EXPECT_EQ(1, b->GetRefCount());

    camera->SetRaster(b);
    camera->RemoveRef();
    EXPECT_EQ(1, b->GetRefCount()) << "the camera's last reference lets its raster go";
    a->RemoveRef();
    b->RemoveRef();
}

TEST(FrustumTest, SphereTestsClassifyAgainstEveryPlane)
{
    Frustum cube; // -1 to 1 on each axis
    struct SCase
    {
        Sphere mSphere;
        int miExpected;
    } cases[] = {
        {{Vector3(0, 0, 0), 0.5f}, Frustum::Inside},
        {{Vector3(1.5f, 0, 0), 0.5f}, Frustum::Intersecting}, // touching from outside: m - r = 0
        {{Vector3(1.5f, 0, 0), 0.49f}, Frustum::Outside},
        {{Vector3(0.9f, 0, 0), 0.5f}, Frustum::Intersecting},
        {{Vector3(0.9f, 0, 3), 0.5f}, Frustum::Outside}, // straddles one plane, outside another
    };
    for (const SCase& c : cases)
        EXPECT_EQ(cube.TestSphere(c.mSphere), c.miExpected) << c.mSphere.mCenter.x << " r " << c.mSphere.mfRadius;
}

TEST(FrustumTest, BoxTestsUseTheAcceleratorCorners)
{
    QorvTest::CameraPtr camera = MakeCamera();
    camera->SetClipPlane(Camera::Near, 1.0f);
    camera->SetClipPlane(Camera::Far, 100.0f);
    camera->ComputeFrustum();
    const Frustum& view = camera->GetFrustum();
    // ComputeFrustum leaves the accelerators up to date, which the box tests below rely on.
    EXPECT_EQ(view.GetFlags() & Frustum::kFlagAcceleratorsStale, 0);

    AxisAlignedBox box;
    box.mMin = Vector3(-1, -2, 3);
    box.mMax = Vector3(4, 5, 6);
    Vector3 corner;
    view.GetCullingAcceleratorVertex(box, Frustum::Near, corner);
    // This is the corner that passes the near plane first. The plane's normal has no x or y part,
    // so the choice of x and y does not alter the distance.
    EXPECT_EQ(corner, Vector3(4, 5, 3)) << "looking along +z: maximum x and y, minimum z";

    struct SCase
    {
        Vector3 mMin, mMax;
        int miExpected;
    } cases[] = {
        {Vector3(-1, -1, 10), Vector3(1, 1, 20), Frustum::Inside},
        {Vector3(-1, -1, 90), Vector3(1, 1, 110), Frustum::Intersecting}, // straddles the far plane only
        {Vector3(-1, -1, 101), Vector3(1, 1, 110), Frustum::Outside},
        {Vector3(-1, -1, -5), Vector3(1, 1, 0.5f), Frustum::Outside}, // wholly before the near plane
        {Vector3(-1, -1, 0.5f), Vector3(1, 1, 5), Frustum::Intersecting},
        {Vector3(50, -1, 10), Vector3(60, 1, 20), Frustum::Outside}, // beside
        {Vector3(5, -1, 10), Vector3(60, 1, 20), Frustum::Intersecting},
        {Vector3(1, 0, 0), Vector3(-1, 0, 0), Frustum::Inside}, // empty: maximum x below minimum x
    };
    // The side planes reach x = z at 90 degrees. The box starting at x = 50 ends at z = 20 and
    // stays beside the view, while the one starting at x = 5 is partly within it at z = 10. The
    // empty box lies at z = 0, before the near plane, and still counts as inside, so emptiness is
    // decided ahead of the planes.
    for (const SCase& c : cases)
    {
        AxisAlignedBox b;
        b.mMin = c.mMin;
        b.mMax = c.mMax;
        EXPECT_EQ(view.TestAxisAlignedBox(b), c.miExpected) << c.mMin.x << " " << c.mMin.z << " " << c.mMax.z;
    }

    Frustum changed;
    // The accelerators are chosen from the planes, so setting a plane directly marks them stale,
    // unlike the computed frustum above.
    changed.SetClipPlane(Frustum::Left, Plane(-1, 0, 0, -2));
    EXPECT_NE(changed.GetFlags() & Frustum::kFlagAcceleratorsStale, 0);
}

} // namespace
