// Phantom spheres, ray and ground queries, world spheres, the sphere resolve
// and intersection-sphere owners in a small physics world without gravity.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CISectOwner.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/GroundFindPhantom.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhantomSphereShape.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/NearbyQuery.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tests/support/MotionExpect.h"

using Qorv::Vector3;
namespace Kit = Qorv::PhysicsKit;

namespace {

// One instance owns the bodies the fixture creates, so a resolve that reports an owner can be
// checked by comparing addresses.
struct ISectOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return 3; }
};

// Builds a fresh physics world per test and keeps track of what the helpers put into it, so that a
// test body can leave its boxes and phantom spheres to TearDown. Anything a test creates without
// the helpers, such as a ground phantom or a local sphere array, it has to clean up itself.
class ISectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is initialised before the world is created, and the sphere code is set up
        // last. The layer 4 given to SphereColInit is also the value the layer test expects after
        // a reset.
        PhysicsManager::Init(0.0f);
        PhysicsManager::SetKeyframedObjectsCollide(true);
        PhysicsManager::CreateWorldWithBounds(Vector3(-100, -100, -100), Vector3(100, 100, 100));
        PhysicsManager::SetGravity(0.0f);
        ISect::SphereColInit(4, 6, 4, 0xFFFFFFFFu);
        // The sphere code keeps this pointer and draws from the fixture's generator, so a test can
        // predict a draw by copying mRandom beforehand.
        ISect::SetSessionRandom(&mRandom);
    }
    void TearDown() override
    {
        // Tests do not record which of the four spheres they registered, so removal runs on all of
        // them and has to be harmless for one that is in no table.
        for (ISect::Sphere& sphere : mSpheres)
            ISect::RemoveWorldSphere(&sphere);
        for (auto& phantom : mPhantoms)
        {
            // The body leaves the world first, because the next call destroys it together with its
            // shape.
            PhysicsManager::RemoveEntity(phantom.first);
            ISect::DestroyPhantomSphereShape(phantom.first, phantom.second);
        }
        for (CGameRigidBody* body : mBodies)
            body->Release();
        // Detached here because mRandom is destroyed with the fixture, after which the pointer
        // would dangle.
        ISect::SetSessionRandom(nullptr);
        ISect::SphereColShutdown();
        PhysicsManager::Shutdown();
        // Gravity is shared by the whole process, so the zero from SetUp is replaced before
        // another suite runs.
        PhysicsManager::SetGravity(-9.8f);
    }

    // Creates a body, puts it in the world and hands it to TearDown for release. It uses up the
    // caller's reference on the shape: pass a newly created shape and do not release it
    // afterwards.
    CGameRigidBody* Add(Kit::Shape* shape, const Vector3& at, uint32_t filterInfo = 0,
                        Kit::MotionKind motion = Kit::MotionKind::Fixed)
    {
        Kit::BodyDesc desc;
        desc.shape = shape;
        desc.position = Kit::Vec3{at.x, at.y, at.z};
        desc.motion = motion;
        desc.filterInfo = filterInfo;
        CGameRigidBody* body = CGameRigidBody::Create(desc, &mOwner);
        // The body has been built from the shape by now and keeps it alive, so the creation
        // reference can go. Dropping it before Create would leave the description pointing at a
        // dead shape.
        shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        mBodies.push_back(body);
        return body;
    }
    CGameRigidBody* Box(const Vector3& at, const Vector3& half, uint32_t filterInfo = 0)
    {
        return Add(Kit::Shape::CreateBox(Kit::Vec3{half.x, half.y, half.z}, 0.0f), at, filterInfo);
    }
    // A phantom sphere body in the world: collision radius r, reach 3r.
    PhantomSphereShape* Phantom(const Vector3& at, float r, CGameRigidBody** bodyOut = nullptr)
    {
        CGameRigidBody* body = nullptr;
        PhantomSphereShape* shape = nullptr;
        // Body and shape come back through the first two arguments. The collision radius r and the
        // extra reach 2r are passed apart; with r = 1 they add up to a reach of 3.
        ISect::CreatePhantomSphereShape(body, shape, r, 2.0f * r, 4, 0, &mOwner);
        ISect::SetPhantomSphereShapePos(body, shape, at);
        PhysicsManager::AddEntity(body);
        // Kept apart from mBodies because the pair is destroyed in one call; listing the body in
        // both places would release it twice.
        mPhantoms.push_back({body, shape});
        if (bodyOut)
            *bodyOut = body;
        return shape;
    }

    Qorv::Random mRandom{1234u};
    ISectOwner mOwner;
    std::vector<CGameRigidBody*> mBodies;
    std::vector<std::pair<CGameRigidBody*, PhantomSphereShape*>> mPhantoms;
    ISect::Sphere mSpheres[4];
};

TEST_F(ISectTest, APhantomSphereListsEachNearBodyOnceAndDropsItWhenItGoes)
{
    Kit::Shape* parts[2] = {Kit::Shape::CreateSphere(0.2f), Kit::Shape::CreateSphere(0.2f)};
    const Kit::Vec3 offsets[2] = {{-0.3f, 0, 0}, {0.3f, 0, 0}};
    const Kit::Rotation rotations[2];
    Kit::Shape* pair = Kit::Shape::CreateCompound(parts, offsets, rotations, 2);
    parts[0]->RemoveReference();
    parts[1]->RemoveReference();
    // Two small spheres in one shape, spanning x = 1.5 to 2.5 and so well inside a reach of 3.
    // Keyframed motion lets the test move the body later.
    CGameRigidBody* near = Add(pair, Vector3(2, 0, 0), 0, Kit::MotionKind::Keyframed);
    CGameRigidBody* far = Box(Vector3(20, 0, 0), Vector3(1, 1, 1));
    CGameRigidBody* firstBody = nullptr;
    PhantomSphereShape* first = Phantom(Vector3(0, 0, 0), 1.0f, &firstBody); // reach 3
    // The centres are 4 apart and the reaches add up to 6, so the two phantom spheres overlap. The
    // compound stays below this one's reach, which ends at y = 1.
    PhantomSphereShape* second = Phantom(Vector3(0, 4, 0), 1.0f);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    PhysicsManager::Poll(QorvTest::kTick30Hz);

    EXPECT_FLOAT_EQ(3.0f, first->GetReachRadius());
    EXPECT_EQ(2, first->GetOverlapCount()); // the compound once, and the other phantom sphere
    EXPECT_TRUE(first->IsOverlappingCollidableAdded(near->GetKitBody()));
    EXPECT_FALSE(first->IsOverlappingCollidableAdded(far->GetKitBody()));
    EXPECT_TRUE(second->IsOverlappingCollidableAdded(firstBody->GetKitBody())); // they list each other

    // The position changes at once, but the overlap list is examined after the next Poll, when the
    // world has had a step to notice the move.
    near->SetPosition(Vector3(30, 0, 0));
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    EXPECT_FALSE(first->IsOverlappingCollidableAdded(near->GetKitBody()));
    near->SetPosition(Vector3(2, 0, 0));
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    EXPECT_TRUE(first->IsOverlappingCollidableAdded(near->GetKitBody()));
    // No Poll follows: taking the body out of the world must drop it from the list by itself. The
    // one entry left is the other phantom sphere. The body stays in mBodies, so TearDown still
    // releases it.
    PhysicsManager::RemoveEntity(near);
    EXPECT_FALSE(first->IsOverlappingCollidableAdded(near->GetKitBody()));
    EXPECT_EQ(1, first->GetOverlapCount());
}

TEST_F(ISectTest, PhantomQueriesReportTheNearerBoxSortedPointsAndWorldNormals)
{
    Box(Vector3(3, 0, 0), Vector3(0.5f, 2, 2));
    // Added after the farther box, so a query that returned bodies in order of creation would give
    // the wrong one. Its near face is at 1.5 - 0.25 = 1.25.
    CGameRigidBody* nearer = Box(Vector3(1.5f, 0, 0), Vector3(0.25f, 2, 2));
    PhantomSphereShape* shape = Phantom(Vector3(0, 0, 0), 1.5f);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    ASSERT_EQ(2, shape->GetOverlapCount());

    Kit::RayHit hit;
    ASSERT_TRUE(shape->CastRay(Vector3(0, 0, 0), Vector3(5, 0, 0), 0, hit));
    EXPECT_EQ(nearer->GetKitBody(), hit.body);
    QorvTest::ExpectNearVector(Vector3(1.25f, 0, 0), Vector3(hit.point.x, hit.point.y, hit.point.z), 1e-4f);
    QorvTest::ExpectNearVector(Vector3(-1, 0, 0), Vector3(hit.normal.x, hit.normal.y, hit.normal.z), 1e-4f);

    // A sphere of radius 1.5 at x = 1 reaches 1.25 into the nearer box and just touches the far one.
    Kit::ClosestPoint points[8];
    const int count = shape->GetClosestPoints(Vector3(1, 0, 0), 1.5f, points, 8);
    ASSERT_GE(count, 1);
    EXPECT_EQ(nearer->GetKitBody(), points[0].body);
    // Distance is measured from the sphere's surface and is negative when inside: the face is 0.25
    // from the centre, and 0.25 - 1.5 = -1.25. For the far box it is 1.5 - 1.5 = 0, so the deepest
    // contact comes first.
    EXPECT_NEAR(-1.25f, points[0].distance, 1e-3f);
    QorvTest::ExpectNearVector(Vector3(-1, 0, 0), Vector3(points[0].normal.x, points[0].normal.y, points[0].normal.z),
                               1e-3f);
    for (int i = 1; i < count; ++i)
        EXPECT_LE(points[i - 1].distance, points[i].distance);
    EXPECT_FLOAT_EQ(1.5f, shape->GetCollisionRadius()); // the query's radius is kept
    // A query with another radius overwrites the one stored in the shape, so code that reads the
    // collision radius afterwards sees the last query's value.
    shape->GetClosestPoints(Vector3(1, 0, 0), 0.5f, points, 8);
    EXPECT_FLOAT_EQ(0.5f, shape->GetCollisionRadius());
}

TEST_F(ISectTest, PhantomQueriesOnAMeshNameTheTriangle)
{
    // Two parts of one triangle each, side by side on y = 0: part 1's triangle lies under x > 0.
    const float left[] = {-2, 0, -1, 0, 0, -1, -2, 0, 1};
    // The index order 0, 2, 1 winds both triangles so that their normals point up: for this part
    // (0, 0, 2) x (2, 0, 0) = (0, 4, 0).
    const float right[] = {0, 0, -1, 2, 0, -1, 0, 0, 1};
    const uint16_t indices[] = {0, 2, 1};
    Kit::Shape::MeshPart parts[2];
    parts[0].vertices = left;
    parts[1].vertices = right;
    for (Kit::Shape::MeshPart& part : parts)
    {
        part.vertexCount = 3;
        part.indices = indices;
        part.triangleCount = 1;
    }
    CGameRigidBody* mesh = Add(Kit::Shape::CreateTriangleMesh(parts, 2), Vector3());
    PhantomSphereShape* shape = Phantom(Vector3(0.5f, 0.3f, -0.5f), 1.0f);
    PhysicsManager::Poll(QorvTest::kTick30Hz);

    Kit::ClosestPoint points[8];
    const int count = shape->GetClosestPoints(Vector3(0.5f, 0.3f, -0.5f), 0.5f, points, 8);
    ASSERT_GE(count, 1);
    EXPECT_EQ(mesh->GetKitBody(), points[0].body);
    // The key holds the part index from bit 20 upwards and the triangle index below it. Both parts
    // have just a triangle 0, so the part bits alone tell them apart: part 1 gives 1048576, part 0
    // would give 0.
    EXPECT_EQ((1u << 20) | 0u, points[0].shapeKey);
    // The centre is 0.3 above the triangle and the radius is 0.5: 0.3 - 0.5 = -0.2.
    EXPECT_NEAR(-0.2f, points[0].distance, 1e-3f);
    EXPECT_NEAR(1.0f, points[0].normal.y, 1e-3f); // up, toward the sphere

    Kit::RayHit hit;
    ASSERT_TRUE(shape->CastRay(Vector3(0.5f, 2, -0.5f), Vector3(0.5f, -2, -0.5f), 0, hit));
    EXPECT_EQ((1u << 20) | 0u, hit.shapeKey);
}

TEST_F(ISectTest, MissesWriteTheFallbackOutputs)
{
    Vector3 hit(9, 9, 9), normal(9, 9, 9);
    // Any non-null address will do, since the pointer is compared with null and not followed.
    const CCollisionMaterial* material = reinterpret_cast<const CCollisionMaterial*>(&hit);
    Box(Vector3(0, -1, 0), Vector3(5, 1, 5));
    // A hit comes first so that the remembered body is set; otherwise finding it null after the
    // miss would prove nothing.
    ASSERT_TRUE(ISect::DoRayISect(Vector3(0, 5, 0), Vector3(0, -5, 0), hit, normal, &material, 0));
    EXPECT_NE(nullptr, ISect::GetRigidBodyFromLastRaycast());

    // At x = 20 the ray passes well outside the box, which ends at x = 5. A missed ray gives its
    // own end point, an upward normal, no material and no remembered body.
    EXPECT_FALSE(ISect::DoRayISect(Vector3(20, 5, 0), Vector3(20, -5, 3), hit, normal, &material, 0));
    EXPECT_EQ(Vector3(20, -5, 3), hit);
    EXPECT_EQ(Vector3(0, 1, 0), normal);
    EXPECT_EQ(nullptr, material);
    EXPECT_EQ(nullptr, ISect::GetRigidBodyFromLastRaycast());

    EXPECT_FALSE(ISect::DoGroundISect(Vector3(20, 7, 3), hit, normal, nullptr, 1.0f, 10.0f, 0, nullptr));
    EXPECT_EQ(Vector3(20, 0, 3), hit); // height 0, not the point's own

    // A miss returns -1 and hands back the query point unchanged, unlike the ground query above,
    // which sets the height to 0. On a hit the result is the drop to the ground, here 7 - 0 = 7,
    // so callers must test for -1 before using it as a height.
    EXPECT_EQ(-1.0f, ISect::GroundHeightCheck(Vector3(20, 7, 3), hit, normal, nullptr, 0, nullptr));
    EXPECT_EQ(Vector3(20, 7, 3), hit);
    EXPECT_NEAR(7.0f, ISect::GroundHeightCheck(Vector3(1, 7, 3), hit, normal, nullptr, 0, nullptr), 1e-4f);
    EXPECT_NEAR(0.0f, hit.y, 1e-4f);
    ISect::SetGroundFindMaxDistance(5.0f); // now out of reach
    EXPECT_EQ(-1.0f, ISect::GroundHeightCheck(Vector3(1, 7, 3), hit, normal, nullptr, 0, nullptr));
    // The limit is shared state that outlives this test; left at 5 it would shorten later ground
    // queries.
    ISect::SetGroundFindMaxDistance(40.0f);
}

TEST_F(ISectTest, GroundQueriesThroughAPhantomSeeOnlyWhatMeetsItsBox)
{
    Box(Vector3(0, -1, 0), Vector3(2, 1, 2), Kit::CalcFilterInfo(6, 0));
    Box(Vector3(10, 3, 0), Vector3(2, 1, 2), Kit::CalcFilterInfo(6, 0));
    // The box spans 0.75 to either side in x and z. Vertically it runs from 1 - 40 - 5 = -44 up to
    // 1 + 2 + 5 = 8, which takes in the floor below but not the box 10 units to the side.
    CGroundFindPhantom* phantom = ISect::CreateGroundFindPhantom(Vector3(0, 1, 0), 2.0f, 6, 0);
    Vector3 min, max;
    phantom->GetAabb(min, max);
    QorvTest::ExpectNearVector(Vector3(-0.75f, 1 - 40 - 5, -0.75f), min, 1e-4f);
    QorvTest::ExpectNearVector(Vector3(0.75f, 1 + 2 + 5, 0.75f), max, 1e-4f);
    EXPECT_EQ(Kit::CalcFilterInfo(6, 0), phantom->GetFilterInfo());
    PhysicsManager::AddPhantom(phantom->GetKitPhantom());

    Vector3 hit, normal;
    EXPECT_FLOAT_EQ(1.0f, ISect::GroundHeightCheck(Vector3(0, 1, 0), hit, normal, nullptr, 0, phantom));
    // The raised box at x = 10 lies outside the phantom: its ray finds nothing until the box moves.
    EXPECT_FALSE(ISect::DoGroundISect(Vector3(10, 8, 0), hit, normal, nullptr, 0.0f, 20.0f, 0, phantom));
    // Moving the phantom to x = 10 brings the raised box, which spans x = 8 to 12, into its
    // bounds. The same ray as before now lands on the top at 3 + 1 = 4.
    ISect::SetGroundFindPhantom(phantom, Vector3(10, 8, 0), 2.0f);
    ISect::SetGroundFindPhantom(nullptr, Vector3(10, 8, 0), 2.0f); // ignored
    ASSERT_TRUE(ISect::DoGroundISect(Vector3(10, 8, 0), hit, normal, nullptr, 0.0f, 20.0f, 0, phantom));
    EXPECT_FLOAT_EQ(4.0f, hit.y);
    // The fixture does not track this phantom, so the test frees it before TearDown shuts the
    // manager down.
    delete phantom;
}

TEST_F(ISectTest, TheRaycastLayerIsSetForOneQueryAndReset)
{
    Box(Vector3(0, 0, 0), Vector3(1, 1, 1), Kit::CalcFilterInfo(9, 0));
    // Layer 4 is the ray's default, so this hides the box from an ordinary ray. The pair 7 and 9
    // stays enabled, which is why the second ray hits.
    PhysicsManager::gpFilter->DisableCollisionsBetween(4, 9);
    Vector3 hit, normal;
    EXPECT_FALSE(ISect::DoRayISectWorld(Vector3(0, 5, 0), Vector3(0, -5, 0), hit, normal, nullptr, 0));
    ISect::SetCurrentRaycastLayer(7);
    EXPECT_TRUE(ISect::DoRayISectWorld(Vector3(0, 5, 0), Vector3(0, -5, 0), hit, normal, nullptr, 0));
    ISect::ResetCurrentRaycastLayer();
    EXPECT_EQ(4u, ISect::GetCurrentRaycastLayer());
    ISect::SetCurrentSphereLayer(5);
    ISect::ResetCurrentSphereLayer();
    EXPECT_EQ(4u, ISect::GetCurrentSphereLayer());
    // Undone so that the altered pair does not reach other tests through the shared filter.
    PhysicsManager::gpFilter->EnableCollisionsBetween(4, 9);
}

TEST_F(ISectTest, WorldSphereTablesRefuseTheHundredAndFirstAndRemoveFromBoth)
{
    // The tables hold pointers to the spheres, so this vector must keep its size while they are
    // registered and they must be removed before it is destroyed.
    std::vector<ISect::Sphere> many(ISect::kMaxWorldSpheres + 1);
    for (int i = 0; i < ISect::kMaxWorldSpheres; ++i)
        ASSERT_EQ(i, ISect::AddWorldSphere(&many[static_cast<size_t>(i)], ISECT_CATEGORY_1));
    EXPECT_EQ(-1, ISect::AddWorldSphere(&many.back(), ISECT_CATEGORY_1));
    // A category number of 2 gets the same -1 as a full table, so the return value does not tell
    // the two refusals apart.
    EXPECT_EQ(-1, ISect::AddWorldSphere(&many.back(), 2));
    // The last sphere was never accepted, so this also covers removing one that is in no table.
    for (ISect::Sphere& sphere : many)
        ISect::RemoveWorldSphere(&sphere);
    EXPECT_EQ(0, ISect::GetWorldSphereCount(ISECT_CATEGORY_1));

    EXPECT_EQ(0, ISect::AddWorldSphere(&mSpheres[0], ISECT_CATEGORY_0));
    EXPECT_EQ(1, ISect::AddWorldSphere(&mSpheres[1], ISECT_CATEGORY_0));
    // The same sphere may sit in both categories, with a separate index in each; the single
    // removal below clears both entries.
    EXPECT_EQ(0, ISect::AddWorldSphere(&mSpheres[0], ISECT_CATEGORY_1));
    ISect::RemoveWorldSphere(&mSpheres[0]);
    EXPECT_EQ(1, ISect::GetWorldSphereCount(ISECT_CATEGORY_0)); // the last took the freed slot
    EXPECT_EQ(0, ISect::GetWorldSphereCount(ISECT_CATEGORY_1));
}

TEST_F(ISectTest, ResolvePushesNinetenthsOfThePenetrationInUpToTwoPasses)
{
    Box(Vector3(0, -1, 0), Vector3(5, 1, 5)); // floor top at y = 0
    // Reach 3 around y = 0.5 covers the sphere in all the cases below, so one Poll is enough and
    // the phantom need not follow.
    PhantomSphereShape* shape = Phantom(Vector3(0, 0.5f, 0), 1.0f);
    PhysicsManager::Poll(QorvTest::kTick30Hz);

    struct Case
    {
        float y;         // sphere centre, radius 1
        float expectedY; // after the resolve
        uint32_t result;
    };
    // Depth 0.5: pass 1 pushes 0.45, pass 2 pushes 0.9 of the 0.05 left.
    // Depth 0.0005: not pushed. Clear of the floor: nothing.
    const Case cases[] = {
        {0.5f, 0.5f + 0.45f + 0.045f, ISect::kResolvePushed},
        {0.9995f, 0.9995f, 0},
        {1.5f, 1.5f, 0},
    };
    for (const Case& c : cases)
    {
        // The same vector serves as the new and the old position, so there is no path to check and
        // the penetration alone decides the result.
        Vector3 position(0, c.y, 0);
        Vector3 contact(7, 7, 7);
        CRigidBodyOwner* owner = nullptr;
        const uint32_t result =
            ISect::ResolveSphereCollisionPSS(position, position, 1.0f, nullptr, shape, true, &contact, true, &owner);
        EXPECT_EQ(c.result, result) << c.y;
        EXPECT_NEAR(c.expectedY, position.y, 1e-3f) << c.y;
        EXPECT_NEAR(0.0f, position.x, 1e-5f);
        if (c.result)
        {
            EXPECT_EQ(&mOwner, owner);
            EXPECT_NEAR(0.0f, contact.y, 1e-3f); // on the floor
        }
    }
}

TEST_F(ISectTest, ResolveReportsABlockedPathAcrossAThinWall)
{
    Box(Vector3(0, 0, 0), Vector3(0.05f, 3, 3));
    // Reach is 1.5, from x = -1.5 to 1.5, so the wall and both ends of the move lie inside it.
    PhantomSphereShape* shape = Phantom(Vector3(0, 0, 0), 0.5f);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    // From one side to the other, clear of the wall at both ends, a move longer than the radius.
    Vector3 position(1.0f, 0, 0);
    EXPECT_EQ(ISect::kResolveBlocked,
              ISect::ResolveSphereCollisionPSS(position, Vector3(-1.0f, 0, 0), 0.5f, nullptr, shape, true));
    // A blocked result leaves the new position as passed in; acting on it is up to the caller.
    EXPECT_EQ(Vector3(1.0f, 0, 0), position);
    // The path check goes through the ray code, so the wall can be read back as the last body hit.
    EXPECT_NE(nullptr, ISect::GetRigidBodyFromLastRaycast());
    // The same move with the path check skipped, and a short move that needs none.
    EXPECT_EQ(0u, ISect::ResolveSphereCollisionPSS(position, Vector3(-1.0f, 0, 0), 0.5f, nullptr, shape, true, nullptr,
                                                   true));
    // The old position is 0.9, a move of 0.1 against a radius of 0.5. Without a penetration or a
    // path check nothing is reported.
    EXPECT_EQ(0u, ISect::ResolveSphereCollisionPSS(position, Vector3(0.9f, 0, 0), 0.5f, nullptr, shape, true));
}

TEST_F(ISectTest, ASphereBetweenOpposingWallsIsDifficultAndNeverGetsANanPush)
{
    // The inner faces are at -0.7 and 0.7, so a centred sphere of radius 1 sinks 0.3 into both
    // walls. The two pushes sum to a zero vector, and normalising that would divide zero by zero.
    Box(Vector3(-1.2f, 0, 0), Vector3(0.5f, 3, 3));
    Box(Vector3(1.2f, 0, 0), Vector3(0.5f, 3, 3));
    PhantomSphereShape* shape = Phantom(Vector3(0, 0, 0), 1.0f);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    // Centred: the two pushes cancel exactly.
    Vector3 position(0, 0, 0);
    const uint32_t result = ISect::ResolveSphereCollisionPSS(position, position, 1.0f, nullptr, shape, true);
    EXPECT_TRUE(ISect::WasDifficultResolve());
    // The pushed bit is tested by itself, leaving room for other bits in the result.
    EXPECT_EQ(0u, result & ISect::kResolvePushed);
    EXPECT_EQ(Vector3(0, 0, 0), position);

    // Off centre, moving in from the left: pushed back along the bisector, never past the old position.
    Vector3 moved(0.1f, 0, 0);
    const Vector3 old(0.05f, 0, 0);
    ISect::ResolveSphereCollisionPSS(moved, old, 1.0f, nullptr, shape, true, nullptr, true);
    EXPECT_TRUE(ISect::WasDifficultResolve());
    EXPECT_FALSE(std::isnan(moved.x));
    EXPECT_GE(moved.x, -0.3f - 1e-3f);
}

TEST_F(ISectTest, WorldSpheresPushTheNearestOnlyAndACoincidentOneUsesTheSessionGenerator)
{
    mSpheres[0].mCentre = Vector3(1.5f, 0, 0);
    mSpheres[0].mfRadius = 1.0f;
    mSpheres[1].mCentre = Vector3(-3.0f, 0, 0); // within 10 r but not touching
    mSpheres[1].mfRadius = 1.0f;
    ISect::AddWorldSphere(&mSpheres[0], ISECT_CATEGORY_0);
    ISect::AddWorldSphere(&mSpheres[1], ISECT_CATEGORY_1);

    Vector3 position(0, 0, 0);
    CRigidBodyOwner* owner = nullptr;
    // With no phantom shape and the flag false, world spheres alone can push here.
    EXPECT_EQ(ISect::kResolvePushed, ISect::ResolveSphereCollisionPSS(position, position, 1.0f, nullptr, nullptr, false,
                                                                      nullptr, true, &owner));
    // Gap 0.5 of radius 1: 0.45, then 0.9 of the 0.05 left, away from the sphere.
    EXPECT_NEAR(-0.495f, position.x, 1e-4f);
    // The reported owner is of the sphere code's own type, not the fixture's type 3, so a caller
    // can tell a world sphere from a physics body.
    ASSERT_NE(nullptr, owner);
    EXPECT_EQ(CISectRigidBodyOwner::kOwnerType, owner->GetRigidBodyOwnerType());

    // The ignored sphere and a category outside the mask are not seen.
    position = Vector3(0, 0, 0);
    EXPECT_EQ(0u,
              ISect::ResolveSphereCollisionPSS(position, position, 1.0f, &mSpheres[0], nullptr, false, nullptr, true));
    // The mask has one bit per category: 2 selects category 1 and leaves out category 0. The
    // sphere still seen is 3 away while the radii add up to 2, so nothing is pushed.
    ISect::SetSphereCategoryMask(2);
    EXPECT_EQ(0u, ISect::ResolveSphereCollisionPSS(position, position, 1.0f, nullptr, nullptr, false, nullptr, true));
    ISect::ResetSphereCategoryMask();

    // Coincident centres: 0.05 away along the heading of a yaw drawn from the session generator.
    mSpheres[0].mCentre = Vector3(0, 0, 0);
    // Copied before the resolve draws, so both generators yield the same yaw, which lies between
    // minus pi and pi.
    Qorv::Random expected = mRandom;
    Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, expected.frand(2.0f * 3.14159265f) - 3.14159265f);
    position = Vector3(0, 0, 0);
    ISect::ResolveSphereCollisionPSS(position, position, 1.0f, nullptr, nullptr, false, nullptr, true);
    EXPECT_NE(expected.GetState(), 1234u);
    // Pass 1 pushes 0.9 of (1 - (0.05 - 1 + 1)) = 0.855 away from the sphere (against the heading).
    EXPECT_NEAR(0.0f, position.y, 1e-6f);
    const float along = -Qorv::Dot(position, heading);
    // A lower bound, because the second pass may push further in the same direction.
    EXPECT_GT(along, 0.855f - 1e-3f);
    // (z, 0, -x) is at right angles to the heading, so a zero dot product means the push had no
    // sideways part.
    EXPECT_NEAR(0.0f, Qorv::Dot(position, Vector3(heading.z, 0, -heading.x)), 1e-4f);
}

TEST_F(ISectTest, OwnersSweepShortMovesJumpLongOnesAndKeepTheirFirstShape)
{
    // Declared before the sphere so that it is destroyed after it, as the sphere's body is created
    // with a pointer to this owner.
    ISectOwner object;
    CISectOwner sphere;
    EXPECT_EQ(nullptr, sphere.GetBody());
    // The second argument is a height added to the position: (1, 0, 0) with 1 gives the centre (1,
    // 1, 0).
    sphere.Teleport(Vector3(1, 0, 0), 1.0f); // before the first enable: only the centre
    EXPECT_EQ(Vector3(1, 1, 0), sphere.mCentre);

    sphere.Enable(Vector3(0, 0, 0), 1.0f, 0.5f, 4, 0, &object, ISECT_CATEGORY_0, true);
    ASSERT_NE(nullptr, sphere.GetBody());
    EXPECT_FLOAT_EQ(1.5f, sphere.GetShape()->GetReachRadius());
    EXPECT_TRUE(sphere.IsRegistered());
    EXPECT_EQ(1, ISect::GetWorldSphereCount(ISECT_CATEGORY_0));
    EXPECT_EQ(Vector3(0, 1, 0), sphere.mCentre);

    // |d|^2 = 36 < 40: swept by velocity over the step.
    sphere.UpdateCollisionSpherePos(Vector3(6, 0, 0), 1.0f, 0.5f);
    Kit::Vec3 velocity = sphere.GetBody()->GetKitBody()->GetLinearVelocity();
    // The body has to cover 6 units in a step of 0.5 s: 6 / 0.5 = 12. Its position does not change
    // until the world is stepped.
    EXPECT_FLOAT_EQ(12.0f, velocity.x);
    Vector3 at;
    sphere.GetBody()->GetPosition(at);
    EXPECT_EQ(Vector3(0, 1, 0), at);
    // Clears the sweep so that the direct placement starts from a body at rest. The distance is
    // taken from the body, still at (0, 1, 0): 2 * 2 + 6 * 6 = 40.
    sphere.GetBody()->SetLinearVelocity(Vector3());
    // |d|^2 = 40 exactly: placed directly.
    sphere.UpdateCollisionSpherePos(Vector3(2, 0, 6), 1.0f, 0.5f);
    sphere.GetBody()->GetPosition(at);
    EXPECT_EQ(Vector3(2, 1, 6), at);

    // Leaves the world and the sphere table but keeps the body, which the next Enable puts back
    // into the world.
    sphere.Disable();
    EXPECT_FALSE(sphere.IsRegistered());
    EXPECT_EQ(0, ISect::GetWorldSphereCount(ISECT_CATEGORY_0));
    EXPECT_EQ(nullptr, sphere.GetBody()->GetKitBody()->GetWorld());
    sphere.Disable(); // nothing

    // The new radius goes into the sphere, while the physics shape keeps its first size: reach
    // stays 3 * 0.5 = 1.5 rather than 3 * 2 = 6.
    sphere.Enable(Vector3(5, 0, 0), 0.0f, 2.0f, 9, 3, nullptr, ISECT_CATEGORY_1, false);
    EXPECT_FLOAT_EQ(2.0f, sphere.mfRadius);
    EXPECT_EQ(Vector3(5, 0, 0), sphere.mCentre);
    EXPECT_FLOAT_EQ(1.5f, sphere.GetShape()->GetReachRadius()); // the body of the first enable stays
    EXPECT_FALSE(sphere.IsRegistered());
    EXPECT_NE(nullptr, sphere.GetBody()->GetKitBody()->GetWorld());
    // Destroyed while enabled: taken out of the world and released.
}

TEST_F(ISectTest, AnOwnerIgnoringWorldSpheresIsNotPushedByThem)
{
    ISectOwner object;
    CISectOwner mover;
    CISectOwner other;
    other.Enable(Vector3(0.5f, 0, 0), 0.0f, 1.0f, 4, 0, &object, ISECT_CATEGORY_0, true);
    mover.Enable(Vector3(0, 0, 0), 0.0f, 1.0f, 4, 0, &object, ISECT_CATEGORY_0, true);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    Vector3 position(0, 0, 0);
    // The mover's own registered sphere is centred exactly on this position. If it were not
    // skipped it would be the nearest one, and the push would take a random heading instead of
    // minus x.
    EXPECT_EQ(ISect::kResolvePushed, mover.ResolveSphereCollisionPSS(position, position, 0xFFFFFFFFu) & 1u);
    EXPECT_LT(position.x, 0.0f); // pushed off the other owner's sphere, not its own
    EXPECT_EQ(0xFFFFFFFFu, ISect::GetSphereCategoryMask());
    mover.SetIgnoreWorldSpheres(true);
    position = Vector3(0, 0, 0);
    // The two owners' bodies are also within reach of each other, so a result of 0 shows that
    // those bodies do not push the mover either.
    EXPECT_EQ(0u, mover.ResolveSphereCollisionPSS(position, position, 0xFFFFFFFFu));
}


// A ray against one body sees that body alone, whatever its layer, and
// passes through the others; a miss ends at the ray's end.
TEST_F(ISectTest, ARayAgainstOneBodySeesThatBodyAlone)
{
    CGameRigidBody* roof = Box(Vector3(0, 30, 0), Vector3(5, 1, 5), Kit::CalcFilterInfo(9, 0));
    // Lies between the ray's start and the roof, with its underside at 19, so an ordinary ray
    // would stop here first.
    Box(Vector3(0, 20, 0), Vector3(5, 1, 5));
    PhysicsManager::gpFilter->DisableCollisionsBetween(4, 9);
    Vector3 hit, normal;
    ASSERT_TRUE(ISect::DoRayISectBody(roof, Vector3(0, 0, 0), Vector3(0, 60, 0), hit, normal));
    // The ray comes from below and meets the underside at 30 - 1 = 29, hence the downward normal.
    EXPECT_NEAR(29.0f, hit.y, 0.1f);
    EXPECT_NEAR(-1.0f, normal.y, 1e-4f);
    EXPECT_FALSE(ISect::DoRayISectBody(roof, Vector3(10, 0, 0), Vector3(10, 60, 0), hit, normal));
    EXPECT_EQ(Vector3(10, 60, 0), hit);
    EXPECT_EQ(Vector3(0, 1, 0), normal);
    // A null body counts as a miss.
    EXPECT_FALSE(ISect::DoRayISectBody(nullptr, Vector3(0, 0, 0), Vector3(0, 60, 0), hit, normal));
    PhysicsManager::gpFilter->EnableCollisionsBetween(4, 9);
}

} // namespace
