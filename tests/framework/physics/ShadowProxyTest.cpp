// The shadow physics proxy: which touched triangles it keeps, how it counts
// them, the shared pool, and a proxy resting on a static mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/DynamicShadow.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"
#include "framework/physics/CCollisionMaterialParams.h"
#include "framework/physics/CHavokShadowInterface.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/DynamicShadowManager.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

using namespace QorvTest;
using Qorv::Vector3;
using Qorv::PhysicsKit::Body;
using Qorv::PhysicsKit::Shape;

namespace {

// Drives the proxy in two ways over one flat static mesh. Most tests skip the simulation: they
// build contact points by hand and pass them to OnContactAdded and OnContactRemoved, then read the
// triangle list, the change flag and the free count of the pool. The last two tests step the
// world, so the contacts come from real overlaps. The pool is static and shared by the proxies, so
// a test that checks its free count relies on earlier proxies having given their records back. The
// fixture therefore owns its proxies and destroys them before the ground and the physics world go.
struct SurfaceParams : CCollisionMaterialParams
{};

// Cells are one unit square and start at the origin. Cell (x, z) holds triangles 2 * (z * 50 + x)
// and the one after it, so triangle 600 belongs to cell x = 0, z = 6.
constexpr int kColumns = 50;
constexpr int kRows = 25; // 2500 triangles in the y = 0 plane, normals up
// The mesh has a single part, and the tests use the plain triangle index as its shape key.
constexpr uint32_t Key(int triangle)
{
    return static_cast<uint32_t>(triangle);
}

class ShadowProxyTest : public PhysicsObjectTest
{
protected:
    // Builds the ground after the base fixture has set up, because the body is added to the
    // physics world at the end.
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        // Set before a proxy is made; the first test expects to find 23 in the filter info of a
        // proxy's body.
        CHavokShadowInterface::SetCollisionLayer(23);
        mNoShadows.mbCanReceiveShadows = false;
        mMaterials[1].SetParams(&mNoShadows);
        for (int z = 0; z <= kRows; ++z)
            for (int x = 0; x <= kColumns; ++x)
                mVertices.insert(mVertices.end(), {float(x), 0.0f, float(z)});
        for (int z = 0; z < kRows; ++z)
            for (int x = 0; x < kColumns; ++x)
            {
                // A row has kColumns + 1 = 51 vertices, so the vertex one row further in z is 51
                // indices on. The highest index is 51 * 26 - 1 = 1325, which fits 16 bits.
                const uint16_t a = uint16_t(z * (kColumns + 1) + x), b = uint16_t(a + 1),
                               c = uint16_t(a + kColumns + 1), d = uint16_t(c + 1);
                // The winding makes the normals point up: for the first triangle, (c - a) x (b -
                // a) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Swapping two corners would turn the
                // ground away from a light shining down, and its triangles would be refused.
                mIndices.insert(mIndices.end(), {a, c, b, b, c, d});
                // The row z = 0 refuses shadows, the rest receives them.
                mTriangleMaterials.insert(mTriangleMaterials.end(), 2, uint8_t(z == 0 ? 1 : 0));
            }
        Shape::MeshPart part;
        // The part takes raw pointers into fixture members, which are not changed again after this
        // point.
        part.vertices = mVertices.data();
        part.vertexCount = int(mVertices.size() / 3);
        part.indices = mIndices.data();
        part.triangleCount = int(mIndices.size() / 3);
        part.materials = mTriangleMaterials.data();
        // The table steps through mMaterials by the size of one material; the per-triangle bytes,
        // 0 or 1, choose between its two entries.
        Shape::MeshMaterials table{mMaterials, int(sizeof(CCollisionMaterial)), 2};
        Shape* mesh = Shape::CreateTriangleMesh(&part, 1, &table);
        ASSERT_NE(nullptr, mesh);
        Qorv::PhysicsKit::BodyDesc desc;
        desc.shape = mesh;
        desc.filterInfo = 1;
        mpGround = Body::Create(desc);
        // Drops the test's own reference once the body has been created with the shape.
        mesh->RemoveReference();
        ASSERT_NE(nullptr, mpGround);
        PhysicsManager::gpWorld->AddBody(mpGround);
    }
    void TearDown() override
    {
        // Proxies go first, while the ground and the world they may have contacts with still
        // exist.
        mProxies.clear();
        mpGround->Destroy();
        PhysicsObjectTest::TearDown();
    }

    // Returns a proxy that is enabled but not yet collecting. The fixture keeps ownership, and the
    // raw pointer stays valid while more proxies are made, since growth of the vector moves the
    // unique_ptrs and not the proxies.
    CHavokShadowInterface* Make()
    {
        mProxies.emplace_back(new CHavokShadowInterface(mLight));
        mProxies.back()->Enable();
        return mProxies.back().get();
    }
    // A contact point of the proxy's box with the ground's triangle.
    Qorv::PhysicsKit::ContactPoint Contact(const CHavokShadowInterface* proxy, uint32_t key) const
    {
        Qorv::PhysicsKit::ContactPoint point;
        // The proxy is body A and the mesh body B, so the triangle's key belongs in shapeKeyB.
        point.bodyA = proxy->GetBody()->GetKitBody();
        point.bodyB = mpGround;
        point.shapeKeyB = key;
        return point;
    }

    // Declared before mProxies because proxies are constructed from it and one test changes it
    // while its proxy is alive.
    Vector3 mLight{0.0f, -1.0f, 0.0f};
    CCollisionMaterial mMaterials[2];
    SurfaceParams mNoShadows;
    std::vector<float> mVertices;
    std::vector<uint16_t> mIndices;
    std::vector<uint8_t> mTriangleMaterials;
    Body* mpGround = nullptr;
    std::vector<std::unique_ptr<CHavokShadowInterface>> mProxies;
};

TEST_F(ShadowProxyTest, TheBoxIsAKeyframedOwnerOnTheShadowLayerOutsideTheWorld)
{
    CHavokShadowInterface* proxy = Make();
    EXPECT_EQ(1, proxy->GetRigidBodyOwnerType());
    const Body* body = proxy->GetBody()->GetKitBody();
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Keyframed, body->GetMotionKind());
    EXPECT_EQ(23u, body->GetFilterInfo());
    EXPECT_EQ(nullptr, body->GetWorld());
    Vector3 hit;
    // The same ray is cast twice. It runs from y = 5 down to y = -5 and crosses the ground, so
    // only the missing StartCollection can make this first cast fail.
    EXPECT_FALSE(proxy->CastRay(Vector3(1, 5, 1), Vector3(0, -1, 0), 10, hit)) << "not collecting";
    ASSERT_TRUE(proxy->StartCollection());
    ASSERT_TRUE(proxy->CastRay(Vector3(1, 5, 1), Vector3(0, -1, 0), 10, hit));
    EXPECT_NEAR(0.0f, hit.y, 1e-4f);
}

TEST_F(ShadowProxyTest, TrianglesFacingAwayOrTooSteepToTheLightAreRefused)
{
    CHavokShadowInterface* proxy = Make();
    proxy->SetMaxAngle(90);
    // Compared exactly: a plain float cosine of pi / 2 comes to about -4.4e-8, so 90 degrees has
    // to yield a true zero.
    EXPECT_EQ(0.0f, proxy->GetMinimumCosine());
    // The sign of the angle does not matter: -60 gives the same 0.5 as 60.
    proxy->SetMaxAngle(-60);
    EXPECT_NEAR(0.5f, proxy->GetMinimumCosine(), 1e-6f);
    ASSERT_TRUE(proxy->StartCollection());
    Vector3 hit;
    // The ground's normal is (0, 1, 0), so the cosine between it and the reversed light is minus
    // the light's y. At 70 degrees that is 0.342: below the 0.5 that 60 degrees demands, above the
    // 0 that 90 degrees demands.
    const struct
    {
        const char* what;
        Vector3 light;
        float maxAngle;
        float rayStartY; // the side of the plane the caster lies on
        bool kept;
    } cases[] = {
        {"straight down", {0, -1, 0}, 60, 5, true},
        {"70 degrees off, 60 allowed", {0.9396926f, -0.3420201f, 0}, 60, 5, false},
        {"70 degrees off, 90 allowed", {0.9396926f, -0.3420201f, 0}, 90, 5, true},
        {"caster under the plane", {0, -1, 0}, 90, -5, false},
    };
    for (const auto& c : cases)
    {
        // The proxy was built with mLight and is not told of the change, so it has to read the
        // current value when a contact arrives.
        mLight = c.light;
        proxy->SetMaxAngle(c.maxAngle);
        // The ray points up and is only 0.5 long, so it misses the ground from either side. It is
        // cast for its start point, which tells the proxy where the caster is; the result is
        // ignored.
        proxy->CastRay(Vector3(10, c.rayStartY, 10), Vector3(0, 1, 0), 0.5f, hit);
        const auto point = Contact(proxy, Key(600));
        EXPECT_EQ(c.kept, proxy->OnContactAdded(point)) << c.what;
        EXPECT_EQ(c.kept ? 1u : 0u, proxy->GetTriangleCollisionCount()) << c.what;
        // Gives the triangle back so that the next case counts from zero again.
        if (c.kept)
            proxy->OnContactRemoved(point);
    }
}

TEST_F(ShadowProxyTest, ATriangleTouchedTwiceIsHeldOnceUntilBothContactsGo)
{
    CHavokShadowInterface* proxy = Make();
    const auto point = Contact(proxy, Key(700));
    EXPECT_TRUE(proxy->OnContactAdded(point));
    EXPECT_TRUE(proxy->TriListChanged());
    // Room for exactly one triangle: 3 vertices of 4 floats, 16 bytes from vertex to vertex and 48
    // from triangle to triangle. The dump is made for its side effect, as it clears the changed
    // flag that the next check needs clear.
    float dump[12];
    proxy->DumpCollisionTriangles(dump, 16, 48, 1);
    EXPECT_TRUE(proxy->OnContactAdded(point));
    EXPECT_FALSE(proxy->TriListChanged()) << "a second contact changes no list";
    ASSERT_EQ(1u, proxy->GetTriangleCollisionCount());
    // The second contact raises the count on the existing entry and takes no further record from
    // the pool.
    EXPECT_EQ(2u, proxy->GetTriangle(0)->muRefCount);
    proxy->OnContactRemoved(point);
    EXPECT_EQ(1u, proxy->GetTriangleCollisionCount());
    proxy->OnContactRemoved(point);
    EXPECT_EQ(0u, proxy->GetTriangleCollisionCount());
    EXPECT_TRUE(proxy->TriListChanged());
    EXPECT_EQ(CHavokShadowInterface::kPoolSize, CHavokShadowInterface::GetFreeTriangleCount());

    // Contacts of other bodies are not the proxy's business and pass.
    Qorv::PhysicsKit::ContactPoint other = point;
    other.bodyA = nullptr;
    EXPECT_TRUE(proxy->OnContactAdded(other));
    EXPECT_EQ(0u, proxy->GetTriangleCollisionCount());
}

TEST_F(ShadowProxyTest, SurfacesThatReceiveNoShadowsContributeNothing)
{
    CHavokShadowInterface* proxy = Make();
    // Row 0 is triangles 0 to 99, so key 3 is refused while 2 * kColumns = 100, the first triangle
    // of row 1, is taken.
    EXPECT_FALSE(proxy->OnContactAdded(Contact(proxy, Key(3)))) << "row 0's material refuses shadows";
    EXPECT_FALSE(proxy->OnContactAdded(Contact(proxy, Key(999999)))) << "no such triangle";
    EXPECT_TRUE(proxy->OnContactAdded(Contact(proxy, Key(2 * kColumns)))) << "row 1 receives them";
    EXPECT_EQ(1u, proxy->GetTriangleCollisionCount());
    // Without params there is no flag to refuse shadows, so the surface counts as receiving them.
    mMaterials[0].SetParams(nullptr);
    EXPECT_TRUE(proxy->OnContactAdded(Contact(proxy, Key(2 * kColumns + 1)))) << "a material without params";
}

TEST_F(ShadowProxyTest, ADumpWritesAtMostTheAskedTrianglesBiasedTowardsTheLight)
{
    CHavokShadowInterface* proxy = Make();
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(proxy->OnContactAdded(Contact(proxy, Key(200 + i))));
    // A vertex larger than the four floats written, 24 bytes, so that the dump has to honour both
    // strides it is given.
    struct Vertex
    {
        float xyzw[4];
        float pad[2];
    };
    Vertex out[16][3] = {};
    // A marker in the first slot past the limit of 10; it would be overwritten if the dump wrote
    // all 15 held triangles.
    out[10][0].xyzw[3] = -7.0f;
    proxy->DumpCollisionTriangles(out, sizeof(Vertex), sizeof(Vertex) * 3, 10);
    // A dump cut short by its limit still clears the flag.
    EXPECT_FALSE(proxy->TriListChanged());
    EXPECT_EQ(-7.0f, out[10][0].xyzw[3]) << "the 11th triangle is not written";
    for (int i = 0; i < 10; ++i)
        for (int corner = 0; corner < 3; ++corner)
        {
            // Dumped triangles come in list order, so entry i of the buffer matches
            // GetTriangle(i).
            const Qorv::Vector4& v = proxy->GetTriangle(unsigned(i))->maVertices[corner];
            EXPECT_FLOAT_EQ(v.x, out[i][corner].xyzw[0]);
            // The ground lies at y = 0 and the light points down, so moving each corner 0.05
            // against the light raises y to 0.05 and leaves x as it was.
            EXPECT_FLOAT_EQ(0.05f, out[i][corner].xyzw[1]);
            EXPECT_FLOAT_EQ(1.0f, out[i][corner].xyzw[3]);
        }
}

TEST_F(ShadowProxyTest, OneProxyHoldsAtMost120AndAllShareAPoolOf2000TakenFromTheTop)
{
    // Succeeds only while no record is in use, and restores the order in which records are handed
    // out. Without it the index 1999 expected below would depend on what earlier tests took and
    // freed.
    ASSERT_TRUE(CHavokShadowInterface::ResetTrianglePool());
    CHavokShadowInterface* first = Make();
    ASSERT_TRUE(first->OnContactAdded(Contact(first, Key(300))));
    EXPECT_EQ(1999u, CHavokShadowInterface::GetPoolIndex(first->GetTriangle(0)));
    // One triangle is already held, so i = 119 brings the 120th and i = 120 is refused.
    for (int i = 1; i < 121; ++i)
        EXPECT_EQ(i < 120, first->OnContactAdded(Contact(first, Key(300 + i))));
    EXPECT_EQ(120u, first->GetTriangleCollisionCount());

    // 16 more proxies ask for 1920 more: the pool runs dry after 1880, 80 into the last.
    unsigned int held = 120;
    for (int p = 0; p < 16; ++p)
    {
        CHavokShadowInterface* proxy = Make();
        // Results are ignored since the last proxy is meant to be refused: 15 proxies take 1800
        // records, and the sixteenth gets the 80 that remain of 1880.
        for (int i = 0; i < 120; ++i)
            proxy->OnContactAdded(Contact(proxy, Key(100 + i)));
        held += proxy->GetTriangleCollisionCount();
    }
    EXPECT_EQ(2000u, held);
    EXPECT_EQ(0u, CHavokShadowInterface::GetFreeTriangleCount());
    CHavokShadowInterface* last = mProxies.back().get();
    EXPECT_EQ(80u, last->GetTriangleCollisionCount());

    const CHavokShadowInterface::CollisionTriangle* freed = first->GetTriangle(5);
    first->OnContactRemoved(Contact(first, freed->muShapeKey));
    // Key 1000 lies outside the 100 to 219 the last proxy was offered, so it needs a new record
    // and is not a second contact on a held triangle.
    EXPECT_TRUE(last->OnContactAdded(Contact(last, Key(1000))));
    EXPECT_EQ(freed, last->GetTriangle(80)) << "a freed record is reused first";

    EXPECT_FALSE(CHavokShadowInterface::ResetTrianglePool()) << "records are in use";
    // Destroying the proxies returns their records, though no contact was removed one by one.
    mProxies.clear();
    EXPECT_EQ(CHavokShadowInterface::kPoolSize, CHavokShadowInterface::GetFreeTriangleCount());
}

// A proxy lying on the mesh, stepped by the world: the same triangles in the
// same order tick after tick, and all of them back in the pool once it stops.
TEST_F(ShadowProxyTest, AProxyRestingOnTheGroundHoldsStableTrianglesInAStableOrder)
{
    CHavokShadowInterface* proxy = Make();
    proxy->SetPosition(Vector3(10.5f, 0.4f, 10.5f));
    // As half extents these take the box from y = -0.1 to 0.9, through the ground, and from 9.3 to
    // 11.7 in x and z. That touches cells 9, 10 and 11 each way: 9 cells, 18 triangles.
    proxy->SetDimensions(Vector3(1.2f, 0.5f, 1.2f));
    ASSERT_TRUE(proxy->StartCollection());
    Vector3 hit;
    ASSERT_TRUE(proxy->CastRay(Vector3(10.5f, 5, 10.5f), Vector3(0, -1, 0), 10, hit));
    std::vector<uint32_t> previous;
    for (int tick = 0; tick < 6; ++tick)
    {
        // Set again before each step, with the target unchanged, the way a shadow at rest would
        // drive its proxy.
        proxy->SetPositionKeyframe(1.0f / 30.0f, Vector3(10.5f, 0.4f, 10.5f));
        Tick();
        std::vector<uint32_t> keys;
        for (unsigned int i = 0; i < proxy->GetTriangleCollisionCount(); ++i)
            keys.push_back(proxy->GetTriangle(i)->muShapeKey);
        // The first two ticks are left out of the comparison; from the third on, both the keys and
        // their order must match the tick before.
        if (tick >= 2)
        {
            EXPECT_FALSE(keys.empty());
            EXPECT_EQ(previous, keys) << "tick " << tick;
        }
        previous = keys;
    }
    EXPECT_EQ(18u, previous.size()) << "every triangle of the 3 x 3 cells under the box";

    // Slid 10 units along x in one tick: the old triangles go back, new ones come.
    proxy->SetPositionKeyframe(1.0f / 30.0f, Vector3(20.5f, 0.4f, 10.5f));
    Tick();
    ASSERT_EQ(18u, proxy->GetTriangleCollisionCount());
    // The box now covers cells 19 to 21 in x, which share no triangle with cells 9 to 11.
    for (unsigned int i = 0; i < 18; ++i)
        EXPECT_EQ(previous.end(), std::find(previous.begin(), previous.end(), proxy->GetTriangle(i)->muShapeKey));
    // Exactly 18 records out shows that the old triangles were released and not merely dropped
    // from the list.
    EXPECT_EQ(CHavokShadowInterface::kPoolSize - 18, CHavokShadowInterface::GetFreeTriangleCount());
    proxy->Disable();
    EXPECT_FALSE(proxy->IsCollecting());
    EXPECT_EQ(0u, proxy->GetTriangleCollisionCount());
    EXPECT_EQ(CHavokShadowInterface::kPoolSize, CHavokShadowInterface::GetFreeTriangleCount());
}

// The framework shadow wires its own proxy: Enable makes it, the manager's
// first Update starts its collection, and each tick before the step moves it
// under the caster, where it gathers the ground the shadow is drawn onto.
TEST_F(ShadowProxyTest, AFrameworkShadowKeyframesItsProxyOntoTheGroundUnderItsCaster)
{
    // The new world replaces the current one on construction, so the earlier pointer is kept and
    // put back at the end.
    CRenderWorld* saved = CRenderWorld::spCurrent;
    auto world = std::make_unique<CRenderWorld>(); // becomes the current world
    DynamicShadowManager::Initialize(16, 3);
    DynamicShadowManager::SetLightDirection(Vector3(0, -1, 0));
    Qorv::RenderObject caster;
    Qorv::BoundingHierarchy* bounds = Qorv::BoundingHierarchy::Create();
    ASSERT_TRUE(bounds->Allocate(1));
    Qorv::Sphere sphere;
    sphere.mfRadius = 1.0f;
    bounds->GetBoundingVolume(0)->SetLocalSphere(sphere);
    bounds->GetBoundingVolume(0)->SetValidLocalSphere(true);
    bounds->UpdateAll();
    caster.SetBoundingHierarchy(bounds);
    bounds->RemoveRef();
    Qorv::Matrix4 placed = Qorv::Matrix4::IDENTITY;
    // The translation sits in row 3 of the matrix: the caster hangs 3 units above the ground.
    placed(3, 0) = 20.5f;
    placed(3, 1) = 3.0f;
    placed(3, 2) = 10.5f;
    caster.SetMatrix(&placed);
    Qorv::Camera* camera = Qorv::Camera::Create();
    camera->SetPosition(Vector3(20.5f, 5, 0));
    {
        // The shadow has its own block so that it is destroyed before the camera is released, the
        // manager initialised again and the world deleted.
        CDynamicShadow shadow;
        shadow.Initialize(128, 120);
        shadow.AddShadowCaster(&caster);
        shadow.Enable();
        auto* proxy = dynamic_cast<CHavokShadowInterface*>(shadow.GetEngineShadow()->GetPhysicsInterface());
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(1u, world->GetCount(CDynamicShadow::kRenderPhase));
        RenderSys::uCurrentView = 0; // a drawn frame leaves it at the number of views
        for (int frame = 0; frame < 4; ++frame)
        {
            CDynamicShadow::PrePhysicsUpdate(1.0f / 30.0f);
            Tick();
            shadow.PostCollideUpdate(1.0f / 30.0f);
            // No culling pass runs here, so the test marks the shadow visible in view 0 by hand
            // before PostCull.
            shadow.mauViewFlags[0] = CRenderable::kViewVisible;
            shadow.PostCull(*camera);
            DynamicShadowManager::Update();
            if (frame == 0)
            {
                EXPECT_TRUE(proxy->IsCollecting()) << "collecting from the first resource on";
            }
        }
        // The box, half extents (1, 1, 1.5) turned onto the light, sits 0.35 below the ground under the caster.
        Vector3 at;
        // With its 1.5 half extent along the light, the box spans y from -1.85 to 1.15 and so cuts
        // through the ground.
        proxy->GetBody()->GetPosition(at);
        EXPECT_NEAR(20.5f, at.x, 1e-3f);
        EXPECT_NEAR(-0.35f, at.y, 1e-3f);
        EXPECT_NEAR(10.5f, at.z, 1e-3f);
        const unsigned int held = proxy->GetTriangleCollisionCount();
        EXPECT_GE(held, 8u);
        EXPECT_EQ(held, shadow.GetEngineShadow()->GetReceiverCount());
        // The box reaches 1 unit from the caster in x and z, so it touches cells whose corners are
        // at most 1.5 away on each axis. The sum is then at most 3, inside the limit of 4.
        for (unsigned int i = 0; i < held; ++i)
            for (const Qorv::Vector4& v : proxy->GetTriangle(i)->maVertices)
                EXPECT_LT(std::fabs(v.x - 20.5f) + std::fabs(v.z - 10.5f), 4.0f);
        shadow.Disable();
        EXPECT_EQ(CHavokShadowInterface::kPoolSize, CHavokShadowInterface::GetFreeTriangleCount());
        EXPECT_EQ(0u, world->GetCount(CDynamicShadow::kRenderPhase));
    }
    camera->RemoveRef();
    DynamicShadowManager::Initialize(16, 3);
    world.reset();
    CRenderWorld::spCurrent = saved;
}

} // namespace
