// Static collision worlds: the physics world they size and create, their
// bodies' layers, the table of live worlds and its limit, boxes coming to rest
// on a mesh world with its materials, collision-mesh bodies, the flight
// ceiling's link, and flush and shutdown leaving nothing behind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/SBodyEnterData.h"
#include "engine/core/math/Quat.h"
#include "framework/physics/CCollisionFlightCeiling.h"
#include "framework/physics/CCollisionWorld.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tools/lib/collision/CollisionWriter.h"

using namespace QorvTest;
using Qorv::Tools::SCollisionObjectSource;

namespace {

// Material indices follow the order in which Ground registers the names, Dirt first; changing one
// without the other makes the triangles report the wrong material.
constexpr uint32_t kDirt = 0;
constexpr uint32_t kMetal = 1;

// Owner for the dropped and fixed test bodies. Its type differs from that of a collision world,
// whose bodies are owned by the world itself.
struct WorldBodyOwner : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerProp; }
};

class CollisionWorldTest : public PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        PhysicsManager::Flush(); // the worlds make their own
        // Baseline for the leak check in TearDown: the number of live shapes must return to this,
        // so a reference that a test or a world keeps too long fails the test.
        miLiveShapes = Qorv::PhysicsKit::Shape::GetLiveShapeCount();
    }
    void TearDown() override
    {
        PhysicsObjectTest::TearDown(); // destroys the placed worlds
        EXPECT_EQ(0u, CCollisionWorld::GetNumWorlds());
        // The lists go after the worlds, because a world points at its list and its bodies use the
        // shapes of the list's objects. The shapes are counted only once both are gone.
        mLists.clear();
        CollisionMaterialManager::Shutdown();
        EXPECT_EQ(miLiveShapes, Qorv::PhysicsKit::Shape::GetLiveShapeCount());
    }

    // Builds a list and keeps it in mLists until TearDown. The returned pointer is borrowed, and
    // stays valid while further lists are added, since the vector moves the owning pointers and
    // not the lists.
    Qorv::CollisionObjectList* List(const std::vector<SCollisionObjectSource>& objects)
    {
        mLists.push_back(MakeCollisionList(objects));
        return mLists.back().get();
    }
    // A placed world over the list, linked with the other placed objects.
    CCollisionWorld* Place(Qorv::CollisionObjectList* mesh)
    {
        CCollisionWorld* world = new CCollisionWorld();
        world->mpMesh = mesh;
        // PostStuff succeeds even for a world with no mesh or with no room in the table; such a
        // world fails later, when it is linked.
        EXPECT_EQ(0u, world->PostStuff());
        return world;
    }
    // A ground of 1-unit Dirt cells, 20 x 20 around the origin at y = 0, Metal where x and z lie in [2, 4].
    Qorv::CollisionObjectList* Ground()
    {
        const char* names[] = {"Dirt", "Metal"};
        // The manager is set up once per test: another call in the same test reuses the two
        // registered materials, and TearDown shuts the manager down again.
        if (!CollisionMaterialManager::IsInitialized())
        {
            EXPECT_TRUE(CollisionMaterialManager::Init(2));
            for (const char* name : names)
                CollisionMaterialManager::Register(name);
            CollisionMaterialManager::PostInit();
        }
        const float centre[3] = {0, 0, 0};
        SCollisionObjectSource ground; // with materials
        ground.parts.push_back(Qorv::Tools::CollisionWriter::Grid(centre, 20, 20, 20, 20, kDirt));
        // The grid is Dirt throughout at first; painting then changes the material of the cells in
        // the square to Metal and leaves the geometry alone.
        Qorv::Tools::CollisionWriter::PaintGrid(ground.parts[0], 2, 2, 4, 4, kMetal);
        return List({ground});
    }
    // Steps until the body sleeps; false when it is still awake after ten seconds.
    bool SettleBody(CPhysicsBody& body)
    {
        for (int tick = 0; tick < 300; ++tick)
        {
            Tick();
            if (!body.GetRigidBody()->IsActive())
                return true;
        }
        return false;
    }

    std::vector<std::unique_ptr<Qorv::CollisionObjectList>> mLists;
    int miLiveShapes = 0;
};

TEST_F(CollisionWorldTest, WithoutWorldsNoPhysicsWorldIsMadeAndEmptyMeshesMakeOneAroundTheOrigin)
{
    // A return of 0 means success, and having no world to build is no error, so the physics world
    // simply stays null.
    EXPECT_EQ(0, CCollisionWorld::InitCollisionWorlds());
    EXPECT_EQ(nullptr, PhysicsManager::gpWorld);
    CCollisionWorld::AddAllCollisionWorlds(); // nothing to add

    // A world whose mesh holds no object still makes a world, around the origin.
    CCollisionWorld* empty = Place(List({}));
    CGameObject::LinkAllPlacedObjects();
    ASSERT_EQ(0, CCollisionWorld::InitCollisionWorlds());
    EXPECT_EQ(0u, empty->GetBodyCount());
    Qorv::Vector3 centre, half;
    ASSERT_TRUE(PhysicsManager::GetWorldAabb(centre, half));
    EXPECT_EQ(Qorv::Vector3(), centre);
    // With no object to enclose, the bounds shrink to the origin and only the margin of 100 on
    // each side remains.
    EXPECT_EQ(Qorv::Vector3(100, 100, 100), half);
}

TEST_F(CollisionWorldTest, ThePhysicsWorldReachesAHundredUnitsBeyondEveryWorldsObjects)
{
    // BoxObject takes centre and half extents: this box spans 0 to 10 in x and z and 0 to 5 in y.
    // The two below reach down to -21 in x and up to 31 in z.
    Place(List({BoxObject(Qorv::Vector3(5, 2.5f, 5), Qorv::Vector3(5, 2.5f, 5))}));
    Place(List({BoxObject(Qorv::Vector3(-20, 0, 0), Qorv::Vector3(1, 1, 1)),
                BoxObject(Qorv::Vector3(0, 0, 30), Qorv::Vector3(1, 1, 1))}));
    CGameObject::LinkAllPlacedObjects();
    ASSERT_EQ(0, CCollisionWorld::InitCollisionWorlds());
    ASSERT_NE(nullptr, PhysicsManager::gpWorld);
    Qorv::Vector3 centre, half;
    ASSERT_TRUE(PhysicsManager::GetWorldAabb(centre, half));
    // The bounds come as centre and half size, so they are turned back into corners. The objects
    // together span (-21, -1, -1) to (10, 5, 31), and 100 is taken off or added on each axis.
    const Qorv::Vector3 min = centre - half;
    const Qorv::Vector3 max = centre + half;
    EXPECT_NEAR(-121.0f, min.x, 1e-3f); // x from the second world's first object
    EXPECT_NEAR(-101.0f, min.y, 1e-3f);
    EXPECT_NEAR(-101.0f, min.z, 1e-3f); // z from the second world's first object
    EXPECT_NEAR(110.0f, max.x, 1e-3f);
    EXPECT_NEAR(105.0f, max.y, 1e-3f);
    EXPECT_NEAR(131.0f, max.z, 1e-3f);
}

// Only a mesh of exactly three objects spreads them over the three layers by index; with one, two
// or four objects each body gets the third layer. The worlds are built together, so this also
// shows that the choice is made per world.
TEST_F(CollisionWorldTest, ThreeObjectMeshesUseThreeLayersAndOtherMeshesTheThird)
{
    struct Case
    {
        int objects;
        std::vector<uint32_t> layers;
    };
    const Case cases[] = {{1, {3}}, {2, {3, 3}}, {3, {1, 2, 3}}, {4, {3, 3, 3, 3}}};
    // The layers are static and are read when the bodies are built, so they are set before
    // InitCollisionWorlds. Three different values let the test tell which entry a body took.
    CCollisionWorld::sauCollisionLayer[0] = 1;
    CCollisionWorld::sauCollisionLayer[1] = 2;
    CCollisionWorld::sauCollisionLayer[2] = 3;
    std::vector<CCollisionWorld*> worlds;
    int bodies = 0;
    for (const Case& c : cases)
    {
        std::vector<SCollisionObjectSource> objects;
        // Centres 3 apart with half extent 1 leave a gap of 1 between neighbours.
        for (int i = 0; i < c.objects; ++i)
            objects.push_back(BoxObject(Qorv::Vector3(static_cast<float>(3 * i), 0, 0), Qorv::Vector3(1, 1, 1)));
        worlds.push_back(Place(List(objects)));
        bodies += c.objects;
    }
    CGameObject::LinkAllPlacedObjects();
    ASSERT_EQ(0, CCollisionWorld::InitCollisionWorlds());
    // InitCollisionWorlds only builds the bodies; they enter the physics world with
    // AddAllCollisionWorlds, so the counts differ between the two calls.
    EXPECT_EQ(0, PhysicsManager::gpWorld->GetBodyCount()); // built, not yet added
    for (size_t w = 0; w < worlds.size(); ++w)
    {
        ASSERT_EQ(cases[w].layers.size(), worlds[w]->GetBodyCount());
        for (uint32_t i = 0; i < worlds[w]->GetBodyCount(); ++i)
        {
            CGameRigidBody* body = worlds[w]->GetBody(i);
            ASSERT_NE(nullptr, body);
            EXPECT_EQ(cases[w].layers[i], PhysicsManager::GetCollisionLayerFromFilterInfo(body->GetFilterInfo()))
                << cases[w].objects << " objects, body " << i;
            EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Fixed, body->GetMotionKind());
            EXPECT_EQ(worlds[w], body->GetOwner());
            // The body uses the very shape of the mesh's object, not a copy, so the list must
            // outlive the world.
            EXPECT_EQ(worlds[w]->GetMesh()->GetObject(i)->GetHavokShape(), body->GetShape());
            EXPECT_EQ(nullptr, body->GetDefaultMaterial());
        }
        EXPECT_EQ(kRigidBodyOwnerCollisionWorld, worlds[w]->GetRigidBodyOwnerType());
    }
    CCollisionWorld::AddAllCollisionWorlds();
    EXPECT_EQ(bodies, PhysicsManager::gpWorld->GetBodyCount());
    CGameObject::DestroyObject(worlds[0]); // its bodies leave the physics world
    // The four worlds hold 1 + 2 + 3 + 4 = 10 bodies, and the destroyed one had a single body, so
    // 9 remain.
    EXPECT_EQ(bodies - 1, PhysicsManager::gpWorld->GetBodyCount());
}

TEST_F(CollisionWorldTest, WorldsAreListedInCreationOrderAndTheLastFillsAGap)
{
    Qorv::CollisionObjectList* mesh = List({BoxObject(Qorv::Vector3(), Qorv::Vector3(1, 1, 1))});
    CCollisionWorld* first = Place(mesh);
    CCollisionWorld* second = Place(mesh);
    CCollisionWorld* third = Place(mesh);
    ASSERT_EQ(3u, CCollisionWorld::GetNumWorlds());
    EXPECT_EQ(first, CCollisionWorld::GetWorld(0));
    EXPECT_EQ(second, CCollisionWorld::GetWorld(1));
    EXPECT_EQ(third, CCollisionWorld::GetWorld(2));
    // Removal moves the last entry into the hole instead of shifting the rest: first, second,
    // third becomes third, second. An index into the table is therefore not a lasting name for a
    // world.
    CGameObject::DestroyObject(first);
    ASSERT_EQ(2u, CCollisionWorld::GetNumWorlds());
    EXPECT_EQ(third, CCollisionWorld::GetWorld(0));
    EXPECT_EQ(second, CCollisionWorld::GetWorld(1));
    // An index past the last live world gives null, not a stale pointer.
    EXPECT_EQ(nullptr, CCollisionWorld::GetWorld(2));
}

TEST_F(CollisionWorldTest, AWorldWithoutAMeshOrBeyondTheTableFailsItsLink)
{
    Qorv::CollisionObjectList* mesh = List({BoxObject(Qorv::Vector3(), Qorv::Vector3(1, 1, 1))});
    // The world without a mesh still takes a slot of the table. With it the loop below, starting
    // at 1, fills the table exactly.
    Place(nullptr);
    for (uint32_t i = 1; i < CCollisionWorld::kMaxWorlds; ++i)
        Place(mesh);
    CCollisionWorld* extra = Place(mesh); // the 33rd
    // The table is full, so the extra world exists as a placed object but is not listed.
    EXPECT_EQ(CCollisionWorld::kMaxWorlds, CCollisionWorld::GetNumWorlds());
    for (uint32_t i = 0; i < CCollisionWorld::GetNumWorlds(); ++i)
        EXPECT_NE(extra, CCollisionWorld::GetWorld(i));
    CGameObject::LinkAllPlacedObjects(); // destroys the meshless world and the 33rd
    // Of the 32 listed worlds only the meshless one leaves, since the extra one never had a slot;
    // 31 remain, and each of them has the mesh.
    EXPECT_EQ(CCollisionWorld::kMaxWorlds - 1, CCollisionWorld::GetNumWorlds());
    for (uint32_t i = 0; i < CCollisionWorld::GetNumWorlds(); ++i)
        EXPECT_EQ(mesh, CCollisionWorld::GetWorld(i)->GetMesh());
    EXPECT_EQ(0, CCollisionWorld::InitCollisionWorlds());
}

TEST_F(CollisionWorldTest, BoxesComeToRestOnAMeshWorldAndTouchItsMaterials)
{
    Place(Ground());
    CGameObject::LinkAllPlacedObjects();
    ASSERT_EQ(0, CCollisionWorld::InitCollisionWorlds());
    CCollisionWorld::AddAllCollisionWorlds();
    // The fixture runs physics with zero gravity; without this the boxes would hang where they are
    // placed.
    PhysicsManager::SetGravity(-9.8f);

    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeBox;
    params.muMotionType = CPhysicsParams::kMotionDynamic;
    params.mDimensions = Qorv::Vector3(1, 1, 1);
    // Centred on grid vertices: a box whose edges lie along the grid's edges keeps catching on them.
    const Qorv::Vector3 drops[] = {Qorv::Vector3(-5, 2, 1), Qorv::Vector3(3, 0.55f, 3)};
    for (const Qorv::Vector3& drop : drops)
    {
        // The owner is declared before the body, so it is destroyed after it. Both end with the
        // loop pass, so the first box is gone before the second one drops.
        WorldBodyOwner owner;
        CPhysicsBody body;
        ASSERT_TRUE(body.SetupPhysicsBody(&params, 11, 0, &owner, 0));
        body.SetPosRot(drop, Qorv::Quat());
        body.Add();
        const bool settled = SettleBody(body);
        Qorv::Vector3 pos;
        body.GetPos(pos);
        Qorv::Vector3 v;
        body.GetVelocity(v);
        ASSERT_TRUE(settled) << pos.x << " " << pos.y << " " << pos.z << " v " << v.x << " " << v.y << " " << v.z;
        EXPECT_NEAR(drop.x, pos.x, 0.05f);
        // A cube of size 1 rests with its centre half a unit above the ground at y = 0.
        EXPECT_NEAR(0.5f, pos.y, 0.02f);
        EXPECT_NEAR(drop.z, pos.z, 0.05f);
    }

    // Rays find the struck triangle's material through the key the hit reports.
    Qorv::PhysicsKit::RayHit hit;
    const uint32_t filter = CollisionShapes::FilterInfo(11, 0);
    // The ray falls inside the Metal square, at (0.5, 0.25) within its cell. That point lies on
    // neither diagonal of the cell, so the ray strikes the inside of one triangle and not a shared
    // edge. The Dirt ray below uses the same spot of another cell.
    ASSERT_TRUE(PhysicsManager::gpWorld->CastRay({3.5f, 5, 3.25f}, {3.5f, -5, 3.25f}, filter, hit));
    CGameRigidBody* ground = CGameRigidBody::FromKitBody(hit.body);
    ASSERT_NE(nullptr, ground);
    // The material belongs to a triangle, so body and shape alone do not suffice; the key from the
    // hit picks the triangle.
    SBodyEnterData metal{ground, ground->GetShape(), hit.shapeKey};
    ASSERT_NE(nullptr, metal.GetCollisionMaterial());
    EXPECT_STREQ("Metal", metal.GetCollisionMaterial()->GetName());
    ASSERT_TRUE(PhysicsManager::gpWorld->CastRay({-5.5f, 5, 0.25f}, {-5.5f, -5, 0.25f}, filter, hit));
    SBodyEnterData dirt{ground, ground->GetShape(), hit.shapeKey};
    ASSERT_NE(nullptr, dirt.GetCollisionMaterial());
    EXPECT_STREQ("Dirt", dirt.GetCollisionMaterial()->GetName());
    SBodyEnterData whole{ground, ground->GetShape(), 0xFFFFFFFFu};
    EXPECT_EQ(nullptr, whole.GetCollisionMaterial()); // the world's bodies have no default material
}

TEST_F(CollisionWorldTest, MeshParamsUseTheObjectsShapeOrItsBoundingBoxWithBoxMassProperties)
{
    // No collision world is placed here and SetUp has flushed the physics world, so the test makes
    // one for the body it adds below.
    PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-50, -50, -50), Qorv::Vector3(50, 50, 50));
    const Qorv::Vector3 half(1, 2, 3);
    // The flag decides the shape: with it the params use the object's own shape, without it a
    // bounding volume wrapped around that shape. Mass and inertia must be the same either way.
    for (bool maximalAabb : {true, false})
    {
        Qorv::CollisionObjectList* mesh = List({BoxObject(Qorv::Vector3(5, 0, 0), half, maximalAabb)});
        CPhysicsParams params;
        params.muShapeKind = CPhysicsParams::kShapeCollisionMesh;
        params.mpCollisionMesh = mesh;
        params.mfMass = 3.0f;
        Qorv::PhysicsKit::BodyDesc desc;
        ASSERT_TRUE(params.SetupShape(desc));
        Qorv::CollisionObject* object = mesh->GetObject(0);
        if (maximalAabb)
            EXPECT_EQ(object->GetHavokShape(), desc.shape);
        else
        {
            ASSERT_EQ(Qorv::PhysicsKit::Shape::Kind::BoundingVolume, desc.shape->GetKind());
            // The wrapper holds the object's shape as its child, so the mesh data is shared and
            // not duplicated.
            EXPECT_EQ(object->GetHavokShape(), desc.shape->GetChildShape());
        }
        // The inertia is that of a solid box with the object's half extents and the mass of the
        // params, whatever the shape inside.
        const Qorv::Vector3 expected = CollisionShapes::BoxInertia(half, 3.0f);
        EXPECT_NEAR(expected.x, desc.inertiaDiagonal.x, 1e-3f) << maximalAabb;
        EXPECT_NEAR(expected.y, desc.inertiaDiagonal.y, 1e-3f) << maximalAabb;
        EXPECT_NEAR(expected.z, desc.inertiaDiagonal.z, 1e-3f) << maximalAabb;
        EXPECT_FLOAT_EQ(3.0f, desc.mass);

        WorldBodyOwner owner;
        CPhysicsBody fixedMesh;
        ASSERT_TRUE(fixedMesh.SetupPhysicsBody(&params, 3, 0, &owner, CPhysicsBody::kOptionFixedOnly));
        fixedMesh.Add();
        // SetupShape leaves the caller a reference to the shape. It is released here, or the count
        // of live shapes in TearDown would be off.
        CollisionShapes::Release(desc.shape);
    }
}

TEST_F(CollisionWorldTest, FlushAndShutdownLeaveNothingBehind)
{
    Place(Ground());
    Place(List({BoxObject(Qorv::Vector3(), Qorv::Vector3(1, 1, 1)), BoxObject(Qorv::Vector3(), Qorv::Vector3(1, 1, 1)),
                BoxObject(Qorv::Vector3(), Qorv::Vector3(1, 1, 1))}));
    CGameObject::LinkAllPlacedObjects();
    ASSERT_EQ(0, CCollisionWorld::InitCollisionWorlds());
    CCollisionWorld::AddAllCollisionWorlds();
    // One body for the ground and three for the three boxes.
    EXPECT_EQ(4, PhysicsManager::gpWorld->GetBodyCount());
    // The level flush: objects first, then the world, then the kit.
    CGameObject::PurgeAllManagedObjects();
    EXPECT_EQ(0u, CCollisionWorld::GetNumWorlds());
    // The physics world is still there at this point, so its count of 0 shows that the destroyed
    // worlds took their bodies out themselves.
    EXPECT_EQ(0, PhysicsManager::gpWorld->GetBodyCount());
    PhysicsManager::Flush();
    EXPECT_EQ(nullptr, PhysicsManager::gpWorld);
    PhysicsManager::Shutdown();
    EXPECT_EQ(nullptr, PhysicsManager::gpFilter);
    // The lists hold shapes of their own, so they must go before the live shapes are compared with
    // the baseline.
    mLists.clear();
    EXPECT_EQ(miLiveShapes, Qorv::PhysicsKit::Shape::GetLiveShapeCount());
    // TearDown of the base fixture still follows and expects physics to be set up, so the shutdown
    // above has to be undone.
    PhysicsManager::Init(0.0f); // as the fixture left it
}

TEST_F(CollisionWorldTest, AFlightCeilingLinksWithAMeshOfAtMostOneObject)
{
    struct Case
    {
        int objects; // -1: no mesh
        bool links;
    };
    const Case cases[] = {{-1, false}, {1, true}, {2, false}};
    std::vector<CCollisionFlightCeiling*> ceilings;
    for (const Case& c : cases)
    {
        CCollisionFlightCeiling* ceiling = new CCollisionFlightCeiling();
        if (c.objects >= 0)
        {
            // Makes the wanted number of equal boxes; only how many there are matters for the
            // link, not where they lie.
            std::vector<SCollisionObjectSource> objects(static_cast<size_t>(c.objects),
                                                        BoxObject(Qorv::Vector3(), Qorv::Vector3(1, 1, 1)));
            ceiling->mpMesh = List(objects);
        }
        // The mesh is not judged yet: post-stuff succeeds in all three cases and the link sorts
        // them out.
        ASSERT_EQ(0u, ceiling->PostStuff());
        ceilings.push_back(ceiling);
    }
    CGameObject::LinkAllPlacedObjects();
    // A ceiling whose link failed has been destroyed, so its kept pointer serves only to search
    // the placed list and must not be dereferenced.
    for (size_t i = 0; i < ceilings.size(); ++i)
        EXPECT_EQ(cases[i].links, CGameObject::GetPlacedList()->Find(ceilings[i]) != nullptr) << cases[i].objects;
}

} // namespace
