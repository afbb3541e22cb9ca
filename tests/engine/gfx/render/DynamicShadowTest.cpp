// The projected shadow over a scripted physics proxy: casters, the ground
// probe and its fade, when receivers are rebuilt and the raster redrawn,
// the light direction, and how shadow resources are lent.
#include "engine/gfx/render/DynamicShadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/math/Quat.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/DynamicShadowPhysicsInterface.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"

using namespace Qorv;

namespace {

// Ground lies groundDistance along any ray; the proxy holds `triangles` flat triangles at y = 0.
struct ScriptedProxy : DynamicShadowPhysicsInterface
{
    float groundDistance = 4.0f;
    unsigned int triangles = 3;
    // Starts true so that the first update reads the triangles. DumpCollisionTriangles clears it,
    // after which a rebuild needs another reason; tests set it again to stand for a changed
    // triangle list.
    bool changed = true;
    int dumps = 0;
    int keyframes = 0;
    float maxAngle = -1.0f;
    Quat rotation;
    Vector3 halfExtents;
    Vector3 keyframe;
    // Points at a flag in the test, because the proxy no longer exists when the test asks whether
    // it was deleted. Left null, the destructor writes nothing.
    bool* deleted = nullptr;

    ~ScriptedProxy() override
    {
        if (deleted)
            *deleted = true;
    }
    unsigned int GetTriangleCollisionCount() const override { return triangles; }
    void SetPositionKeyframe(float, const Vector3& position) override
    {
        ++keyframes;
        keyframe = position;
    }
    void SetPosition(const Vector3&) override {}
    void ResetVelocity() override {}
    void SetRotation(const Quat& q) override { rotation = q; }
    void SetDimensions(const Vector3& h) override { halfExtents = h; }
    void SetMaxAngle(float degrees) override { maxAngle = degrees; }
    bool CastRay(const Vector3& start, const Vector3& direction, float length, Vector3& hit) override
    {
        // A ray that ends exactly at the ground still hits; only a shorter one misses and leaves
        // hit untouched.
        if (groundDistance > length)
            return false;
        hit = start + direction * groundDistance;
        return true;
    }
    void DumpCollisionTriangles(void* buffer, unsigned int vertexStride, unsigned int triangleStride,
                                unsigned int maxTriangles) override
    {
        ++dumps;
        for (unsigned int t = 0; t < triangles && t < maxTriangles; ++t)
            for (unsigned int c = 0; c < 3; ++c)
            {
                // Both strides are in bytes, so the address is worked out on a char pointer before
                // it becomes a float pointer. Corner c of triangle t starts at t * triangleStride
                // + c * vertexStride.
                float* v = reinterpret_cast<float*>(static_cast<char*>(buffer) + t * triangleStride + c * vertexStride);
                // Triangle t has the corners (t, 0, 0), (t + 1, 0, 0) and (t, 0, 1), so triangle 2
                // starts at x = 2. The first corner of triangle 0 is the origin, straight below
                // the fixture's caster.
                v[0] = float(t) + (c == 1 ? 1.0f : 0.0f);
                v[1] = 0.0f;
                v[2] = c == 2 ? 1.0f : 0.0f;
                v[3] = 1.0f;
            }
        changed = false;
    }
    bool TriListChanged() const override { return changed; }
    void Update() override {}
    void Enable() override {}
    void Disable() override {}
    bool StartCollection() override { return true; }
    void EndCollection() override {}
};

// A render object with a bounding sphere of radius 1 at its matrix's translation.
struct Caster
{
    RenderObject object;
    // The object is given this matrix by address, and tests move or scale the caster by writing to
    // it without another SetMatrix. A Caster must therefore stay where it was built, which is why
    // tests hold it through a unique_ptr.
    Matrix4 world = Matrix4::IDENTITY;

    explicit Caster(const Vector3& at)
    {
        BoundingHierarchy* bounds = BoundingHierarchy::Create();
        bounds->Allocate(1);
        Sphere sphere;
        sphere.mfRadius = 1.0f;
        bounds->GetBoundingVolume(0)->SetLocalSphere(sphere);
        bounds->GetBoundingVolume(0)->SetValidLocalSphere(true);
        bounds->UpdateAll();
        object.SetBoundingHierarchy(bounds);
        // Drops the reference from Create; the object's own reference keeps the bounds alive.
        bounds->RemoveRef();
        MoveTo(at);
        object.SetMatrix(&world);
    }
    void MoveTo(const Vector3& at)
    {
        // The translation sits in row 3 of the matrix, not in the last column.
        world(3, 0) = at.x;
        world(3, 1) = at.y;
        world(3, 2) = at.z;
    }
};

struct DynamicShadowTest : testing::Test
{
    std::unique_ptr<DynamicShadow> mpShadow;
    // Owned by the shadow once it is set there. It must not be used after Disable or after the
    // shadow is destroyed, since both can leave it dangling.
    ScriptedProxy* mpProxy = nullptr;
    std::unique_ptr<Caster> mpCaster;

    void SetUp() override
    {
        // One 256 resource and two 128 ones.
        DynamicShadowResManager::Initialize();
        ASSERT_TRUE(DynamicShadowResManager::Allocate(3));
        ASSERT_TRUE(DynamicShadowResManager::InitializeRes(0, 256, 120));
        ASSERT_TRUE(DynamicShadowResManager::InitializeRes(1, 128, 120));
        ASSERT_TRUE(DynamicShadowResManager::InitializeRes(2, 128, 120));

        mpCaster = std::make_unique<Caster>(Vector3(0, 5, 0));
        mpShadow = std::make_unique<DynamicShadow>();
        mpShadow->Initialize(128, 120);
        // The caster is added before the proxy is set, so a radius is known when the proxy gets
        // its first dimensions. The light direction comes last, so that the proxy is there to
        // receive the rotation.
        ASSERT_TRUE(mpShadow->AddShadowCaster(&mpCaster->object));
        mpProxy = new ScriptedProxy();
        mpShadow->SetPhysicsInterface(mpProxy);
        mpShadow->SetLightDirection(Vector3(0, -1, 0));
    }
    void TearDown() override
    {
        // The shadow goes first because it may still hold a resource lent by the manager that is
        // shut down next.
        mpShadow.reset();
        DynamicShadowResManager::Shutdown();
    }

    // One frame as the framework runs it: a physics tick, then the post-cull update.
    void Frame()
    {
        // The order matters: the physics tick uses the target left by the previous frame's
        // PostCullUpdate, and PostPhysicsUpdate then marks it as used. A new target is found only
        // at the end of the frame.
        mpShadow->PrePhysicsUpdate(1.0f / 60.0f);
        mpShadow->PostPhysicsUpdate();
        if (!mpShadow->HasRes())
            mpShadow->AcquireRes();
        mpShadow->PostCullUpdate();
    }
};

TEST_F(DynamicShadowTest, ANinthOrARepeatedCasterIsRefused)
{
    DynamicShadow shadow;
    std::vector<std::unique_ptr<Caster>> casters;
    for (int i = 0; i < 9; ++i)
        casters.push_back(std::make_unique<Caster>(Vector3(float(i), 0, 0)));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(shadow.AddShadowCaster(&casters[i]->object)) << i;
    EXPECT_FALSE(shadow.AddShadowCaster(&casters[8]->object)) << "a ninth";
    EXPECT_TRUE(shadow.RemoveShadowCaster(&casters[2]->object));
    EXPECT_FALSE(shadow.RemoveShadowCaster(&casters[2]->object)) << "no longer a caster";
    EXPECT_FALSE(shadow.AddShadowCaster(&casters[0]->object)) << "already a caster";
    // The limit is on casters held at one time: removing number 2 left seven, so number 8 now
    // fits.
    EXPECT_TRUE(shadow.AddShadowCaster(&casters[8]->object));

    // The position is the mean of the casters' translations: 0..8 without 2.
    Vector3 mean;
    shadow.GetPosition(mean);
    // 0 + 1 + ... + 8 is 36; without 2 that leaves 34, and 34 / 8 = 4.25.
    EXPECT_FLOAT_EQ(mean.x, (36.0f - 2.0f) / 8.0f);
}

TEST_F(DynamicShadowTest, GroundDistanceSetsTheAlphaAndTheProxyTarget)
{
    // Sphere centre at y 5 of radius 1, projection length 10.
    const struct
    {
        // The alpha stays at 1 up to a distance of 10 and then falls evenly to 0 at 20: 15 gives
        // (20 - 15) / 10 = 0.5, and 19.85 gives 0.015. At 20 itself no receivers are built.
        float ground;
        float alpha;
        bool receivers;
    } cases[] = {
        {4.0f, 1.0f, true}, {10.0f, 1.0f, true}, {15.0f, 0.5f, true}, {19.85f, 0.015f, true}, {20.0f, 0.0f, false}};
    for (const auto& c : cases)
    {
        // Alpha, frame counter and receivers live on in the shadow and its resource, so each case
        // starts with a fresh set. This also replaces mpProxy, which is why the ground distance is
        // set afterwards.
        TearDown();
        SetUp();
        mpShadow->Enable();
        mpProxy->groundDistance = c.ground;
        Frame();
        EXPECT_EQ(mpShadow->GetReceiverCount() > 0, c.receivers) << c.ground;
        if (c.receivers)
        {
            EXPECT_NEAR(mpShadow->GetShadowAlpha(), c.alpha, 1e-4f) << c.ground;
            EXPECT_TRUE(mpShadow->WillMoveProxy());
            // Beyond the ground along the light by 0.35 of the radius.
            EXPECT_NEAR(mpShadow->GetProxyTarget().y, 5.0f - c.ground - 0.35f, 1e-4f) << c.ground;
        }
        else
            EXPECT_EQ(mpShadow->GetFrameCounter(), 1u) << "reset by the miss, then counted";
    }
}

TEST_F(DynamicShadowTest, ReceiversAreLiftedTowardsTheLightAndFadeIn)
{
    mpShadow->SetFrameSkip(1);
    mpShadow->Enable();
    Frame();
    ASSERT_EQ(mpShadow->GetReceiverCount(), 3u);
    const ShadowRes* res = mpShadow->GetRes();
    ASSERT_NE(res, nullptr);
    EXPECT_FLOAT_EQ(res->mpReceiverPoints[0].y, 0.01f) << "0.01 towards a light shining down";
    // Colour words 0xRRGGBBAA after the position.
    const auto alpha = [res] {
        uint32_t colour;
        // The position takes three floats, so the colour starts at byte 12 and the texture
        // coordinates at byte 16. The lowest byte of the colour word is the alpha.
        std::memcpy(&colour, res->mpReceivers->GetVertices() + 12, 4);
        return colour & 0xFF;
    };
    EXPECT_EQ(alpha(), 0u) << "frame counter 0: faded out entirely";

    // The counter reaches 10 by the eleventh frame: full maximum alpha 127.
    for (int i = 0; i < 10; ++i)
    {
        // The fade is stored in the vertices, so a new alpha shows only after a rebuild; the flag
        // makes sure that one happens in this frame.
        mpProxy->changed = true;
        Frame();
    }
    EXPECT_EQ(alpha(), 127u);
    // The projected coordinate of a point under the centre is the raster's middle.
    const float* uv = reinterpret_cast<const float*>(res->mpReceivers->GetVertices() + 16);
    // Vertex 0 is the origin and the caster hangs at (0, 5, 0) under a light shining straight
    // down, so both coordinates land on 0.5.
    EXPECT_NEAR(uv[0], 0.5f, 1e-3f);
    EXPECT_NEAR(uv[1], 0.5f, 1e-3f);
}

TEST_F(DynamicShadowTest, AStillShadowStopsRebuildingAfterItsTenthFrame)
{
    mpShadow->SetFrameSkip(1);
    mpShadow->Enable();
    int builds[25] = {};
    for (int frame = 0; frame < 25; ++frame)
    {
        Frame();
        builds[frame] = mpProxy->dumps;
    }
    // Index 10 is the eleventh frame, drawn with the counter at 10, so frames 0 to 10 make eleven
    // builds.
    EXPECT_EQ(builds[10], 11) << "every one of the first frames";
    EXPECT_EQ(builds[24], builds[11]) << "nothing after the counter passed 10";

    mpProxy->changed = true;
    Frame();
    EXPECT_EQ(mpProxy->dumps, builds[24] + 1) << "a changed triangle list rebuilds";
    mpCaster->MoveTo(Vector3(0.2f, 5, 0));
    Frame();
    EXPECT_EQ(mpProxy->dumps, builds[24] + 2) << "a move over 0.1 probes and rebuilds";
    // The move is measured from 0.2, where the last rebuild took place. Measured from the start it
    // would be 0.25 and would rebuild.
    mpCaster->MoveTo(Vector3(0.25f, 5, 0));
    Frame();
    EXPECT_EQ(mpProxy->dumps, builds[24] + 2) << "a move of 0.05 does not";
}

TEST_F(DynamicShadowTest, FrameSkipDecidesWhenTheRasterIsRedrawn)
{
    const struct
    {
        // A skip of n redraws on every nth frame: over six frames 1 gives 6 draws, 2 gives 3 and 3
        // gives 2. Zero draws once and then keeps the raster.
        unsigned int skip;
        unsigned int drawsIn6;
    } cases[] = {{0, 1}, {1, 6}, {2, 3}, {3, 2}};
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        mpShadow->SetFrameSkip(c.skip);
        mpShadow->Enable();
        for (int i = 0; i < 6; ++i)
            Frame();
        EXPECT_EQ(mpShadow->GetRasterDraws(), c.drawsIn6) << c.skip;
    }
    TearDown();
    SetUp();

    // Skip 0 draws again only once the resource went back and was taken anew.
    mpShadow->SetFrameSkip(0);
    mpShadow->Enable();
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(mpShadow->GetRasterDraws(), 1u);
    mpShadow->ReleaseRes();
    // Frame finds the shadow without a resource and acquires one, which brings the second draw;
    // the frame after it adds none.
    Frame();
    Frame();
    EXPECT_EQ(mpShadow->GetRasterDraws(), 2u);
}

TEST_F(DynamicShadowTest, LightDirectionTurnsTheCameraAndTheProxy)
{
    // Already of unit length (0.36 + 0.64 = 1), so the camera and proxy axes can be compared with
    // it directly. Left becomes (0, 0, -0.6) normalised, and up is (0.8, 0.6, 0).
    const Vector3 d(0.6f, -0.8f, 0.0f);
    mpShadow->SetLightDirection(d);
    const Camera* camera = mpShadow->GetCamera();
    EXPECT_NEAR(camera->GetAt().x, 0.6f, 1e-6f);
    // left = (d.z, 0, -d.x) normalised; up = d x left.
    EXPECT_NEAR(camera->GetLeft().z, -1.0f, 1e-6f);
    EXPECT_NEAR(Dot(camera->GetUp(), d), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(mpProxy->maxAngle, 85.0f);
    // The proxy's +z axis is turned onto the light.
    const Quat& q = mpProxy->rotation;
    // This is (0, 0, 1) rotated by q, written out as the third column of the quaternion's rotation
    // matrix.
    const Vector3 z(2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y));
    EXPECT_NEAR(z.x, d.x, 1e-5f);
    EXPECT_NEAR(z.y, d.y, 1e-5f);
    EXPECT_NEAR(z.z, d.z, 1e-5f);

    // Straight down the left vector would be zero: (0, 0, 1) stands in, and
    // up is made from it, so the camera keeps two axes across the light.
    mpShadow->SetLightDirection(Vector3(0, -1, 0));
    EXPECT_FLOAT_EQ(camera->GetLeft().z, 1.0f);
    EXPECT_FLOAT_EQ(camera->GetUp().x, -1.0f);
}

TEST_F(DynamicShadowTest, TheProxyFollowsTheCastersSphere)
{
    // Half extents (r, r, 1.5 r) set at once, then again only when r moves by more than 0.1.
    EXPECT_FLOAT_EQ(mpProxy->halfExtents.z, 1.5f);
    mpShadow->Enable();
    Frame();
    EXPECT_EQ(mpProxy->keyframes, 0) << "the target is set after the physics tick";
    mpShadow->PrePhysicsUpdate(1.0f / 60.0f);
    EXPECT_EQ(mpProxy->keyframes, 1);
    // The caster's centre at 5, less 4 to the ground, less 0.35 of the radius 1, gives 0.65.
    EXPECT_NEAR(mpProxy->keyframe.y, 5.0f - 4.0f - 0.35f, 1e-5f);
    mpShadow->PostPhysicsUpdate();
    EXPECT_FALSE(mpShadow->WillMoveProxy());

    // Written straight into the matrix the object points at. The radius differs from the last one
    // sent by 0.05, so the half extents stay at 1.
    mpCaster->world(0, 0) = 1.05f; // radius 1.05: within the threshold
    mpShadow->PrePhysicsUpdate(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(mpProxy->halfExtents.x, 1.0f);
    mpCaster->world(0, 0) = 20.0f; // radius 20: capped at 12
    mpShadow->PrePhysicsUpdate(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(mpProxy->halfExtents.x, 12.0f);
    // The depth follows the capped radius, 1.5 * 12 = 18, not 1.5 * 20.
    EXPECT_FLOAT_EQ(mpProxy->halfExtents.z, 18.0f);
}

TEST_F(DynamicShadowTest, DisablingDeletesTheProxy)
{
    bool deleted = false;
    mpProxy->deleted = &deleted;
    mpShadow->Enable();
    mpShadow->Disable();
    // From here mpProxy dangles, so the checks go through the outside flag and the shadow.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(mpShadow->GetPhysicsInterface(), nullptr);
    EXPECT_FALSE(mpShadow->IsEnabled());
}

TEST_F(DynamicShadowTest, ResourcesFallBackOnlyToSmallerFreeOnes)
{
    // No frame has run, so the fixture's own shadow holds nothing and all three resources are
    // free.
    ShadowRes* big = DynamicShadowResManager::AcquireRes(256, 120, false);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->muRasterSize, 256u);
    EXPECT_EQ(DynamicShadowResManager::AcquireRes(256, 120, false), nullptr) << "no fallback asked for";
    ShadowRes* fallback = DynamicShadowResManager::AcquireRes(256, 120, true);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, DynamicShadowResManager::GetRes(1)) << "the first free smaller one";
    // Resource 2 is free and has the right raster size, so only the 121st triangle rules it out.
    EXPECT_EQ(DynamicShadowResManager::AcquireRes(128, 121, false), nullptr) << "too few receiver triangles";
    ShadowRes* last = DynamicShadowResManager::AcquireRes(128, 120, true);
    EXPECT_EQ(last, DynamicShadowResManager::GetRes(2));
    EXPECT_EQ(DynamicShadowResManager::AcquireRes(128, 120, true), nullptr) << "every 128 taken; 256 is larger";
    DynamicShadowResManager::ReleaseRes(big);
    EXPECT_EQ(DynamicShadowResManager::AcquireRes(128, 120, true), nullptr) << "never a larger one";
    EXPECT_EQ(DynamicShadowResManager::AcquireRes(256, 120, false), big);
}

} // namespace
