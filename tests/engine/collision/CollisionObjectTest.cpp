// Collision records: reading and writing them, their kit shapes, and the
// damaged records that must fail while the chunk around them stays in step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionMaterialsHandler.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionMeshHandler.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectFormat.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/ISect.h"
#include "engine/collision/MaximalAabbMeshShape.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Matrix4.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tools/lib/collision/CollisionWriter.h"
#include "tools/lib/stream/StreamWriter.h"

namespace {

namespace Writer = Qorv::Tools::CollisionWriter;
using Qorv::CollisionObject;
using Qorv::CollisionObjectList;
using Qorv::PhysicsKit::Shape;
using Qorv::PhysicsKit::Vec3;
using Qorv::Tools::SCollisionObjectSource;
using Qorv::Tools::SCollisionPartSource;

SCollisionPartSource Part(std::vector<float> vertices, std::vector<uint16_t> indices, std::vector<uint8_t> materials)
{
    return SCollisionPartSource{std::move(vertices), std::move(indices), std::move(materials)};
}

// One triangle per unit of x: triangle i spans x in [i, i + 1] at height y, material i % 4.
SCollisionPartSource Strip(int triangles, float y)
{
    SCollisionPartSource part;
    for (int i = 0; i < triangles; ++i)
    {
        const float x = static_cast<float>(i);
        part.vertices.insert(part.vertices.end(), {x, y, -1, x, y, 1, x + 1, y, 0});
        const uint16_t base = static_cast<uint16_t>(3 * i);
        part.indices.insert(part.indices.end(),
                            {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
        part.materials.push_back(static_cast<uint8_t>(i % 4));
    }
    return part;
}

class CollisionObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool sbRegistered = false;
        if (!sbRegistered)
        {
            CollisionMeshHandler::Init();
            CollisionMaterialsHandler::Init();
            sbRegistered = true;
        }
        Qorv::AssetManager::Init();
        miLiveShapes = Shape::GetLiveShapeCount();
    }
    void TearDown() override
    {
        Qorv::AssetManager::Instance()->DestroyAll();
        CollisionMaterialManager::Shutdown();
        Qorv::CollisionMesh::SetMaterialTable(nullptr, 0, 0);
        EXPECT_EQ(miLiveShapes, Shape::GetLiveShapeCount()); // lists release every shape they made
    }

    static void RegisterMaterials(const std::vector<const char*>& names)
    {
        ASSERT_TRUE(CollisionMaterialManager::Init(static_cast<unsigned int>(names.size())));
        for (const char* name : names)
            CollisionMaterialManager::Register(name);
        CollisionMaterialManager::PostInit();
    }

    // Reads a list from the payload; consumed receives the bytes read.
    static bool ReadList(CollisionObjectList& list, std::vector<uint8_t> payload, unsigned int* consumed = nullptr)
    {
        Qorv::MemSerialData data;
        data.Open(payload.data(), static_cast<unsigned int>(payload.size()), nullptr);
        const bool read = list.Read(data, static_cast<unsigned int>(payload.size()));
        if (consumed)
            *consumed = data.GetPosition();
        return read;
    }

    // Loads the records of a chunk; false when any failed or the chunk lost step.
    static bool LoadChunk(const Qorv::Tools::StreamWriter& writer)
    {
        std::vector<uint8_t> chunk = writer.BuildAssetChunk();
        Qorv::MemSerialData data;
        data.Open(chunk.data() + 4, static_cast<unsigned int>(chunk.size() - 4), nullptr);
        return Qorv::AssetHandler::HandleAssetChunk(data);
    }

    static CollisionObjectList* FindList(uint64_t id)
    {
        void* asset = nullptr;
        if (!Qorv::AssetManager::Instance()->FindObject(id, &asset, nullptr))
            return nullptr;
        return static_cast<CollisionObjectList*>(asset);
    }

    int mBlockStandIn = 0; // an address for a parameter block
    int miLiveShapes = 0;
};

TEST_F(CollisionObjectTest, RecordsReadBackFieldForFieldAndWriteBackTheSameBytes)
{
    RegisterMaterials({"Dirt", "Metal"});
    SCollisionObjectSource plain;
    plain.type = 0;
    plain.flags = 1;
    plain.parts = {Part({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 2, 1}, {1})};
    SCollisionObjectSource tree;
    tree.moppOffset[0] = -2.5f;
    tree.moppOffset[3] = 7.0f;
    tree.moppBytes = {0xDE, 0xAD, 0xBE, 0xEF, 0x00};
    tree.parts = {Part({}, {}, {}), Part({0, 1, 0, 2, 1, 0, 0, 1, 2, 5, 5, 5}, {0, 2, 1, 1, 2, 3}, {0, 1})};

    for (const std::vector<SCollisionObjectSource>& objects :
         {std::vector<SCollisionObjectSource>{tree}, std::vector<SCollisionObjectSource>{plain, tree},
          std::vector<SCollisionObjectSource>{}})
    {
        const std::vector<uint8_t> record = Writer::Mesh(objects);
        CollisionObjectList list;
        unsigned int consumed = 0;
        ASSERT_TRUE(ReadList(list, record, &consumed)) << objects.size() << " objects";
        EXPECT_EQ(record.size(), consumed);
        ASSERT_EQ(objects.size(), list.GetCount());

        std::vector<uint8_t> written(record.size(), 0xCC);
        std::memcpy(written.data(), record.data(), Qorv::CollisionFormat::kHeaderSize);
        Qorv::MemSerialData out;
        out.Open(written.data() + Qorv::CollisionFormat::kHeaderSize,
                 static_cast<unsigned int>(record.size() - Qorv::CollisionFormat::kHeaderSize), nullptr);
        ASSERT_TRUE(list.Write(out));
        EXPECT_EQ(record, written) << objects.size() << " objects";
    }

    CollisionObjectList list;
    ASSERT_TRUE(ReadList(list, Writer::Mesh({plain, tree})));
    const CollisionObject* first = list.GetObject(0);
    const auto* second = static_cast<const Qorv::MoppObject*>(list.GetObject(1));
    ASSERT_EQ(CollisionObject::kTypeMesh, first->GetType());
    EXPECT_TRUE(first->IsMaximalAabb());
    ASSERT_EQ(CollisionObject::kTypeMopp, second->GetType());
    EXPECT_FALSE(second->IsMaximalAabb());
    EXPECT_EQ(-2.5f, second->GetMoppCode()->mafOffset[0]);
    EXPECT_EQ(7.0f, second->GetMoppCode()->mafOffset[3]);
    EXPECT_EQ(5u, second->GetMoppCode()->muSize);
    ASSERT_EQ(2u, second->GetMesh().GetPartCount());
    EXPECT_EQ(0u, second->GetMesh().GetPart(0)->GetTriangleCount());
    const Qorv::CollisionMeshPart* part = second->GetMesh().GetPart(1);
    EXPECT_EQ(part->GetTriangles() + 3, part->GetTriangle(1));
    EXPECT_EQ(3, part->GetTriangle(1)[2]);
    EXPECT_EQ(1, part->GetMaterials()[1]);
    EXPECT_EQ(nullptr, part->GetTriangle(2));
    EXPECT_EQ(nullptr, part->GetTriangle(-1));
    Qorv::Vector3 v;
    part->GetVertex(3, v);
    EXPECT_EQ(Qorv::Vector3(5, 5, 5), v);
    part->GetVertex(4, v);
    EXPECT_EQ(Qorv::Vector3(0, 0, 0), v);
    EXPECT_EQ(nullptr, list.GetObject(2));
}

// Every damaged record fails alone: the chunk reader skips exactly its
// payload, so the good record after it still loads.
TEST_F(CollisionObjectTest, DamagedRecordsFailAndLeaveTheChunkInStep)
{
    RegisterMaterials({"Dirt", "Metal"});
    SCollisionObjectSource good;
    good.parts = {Part({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 2, 1}, {1})};
    const std::vector<uint8_t> valid = Writer::Mesh({good});
    const size_t objectAt = Qorv::CollisionFormat::kHeaderSize + 4;                  // type code of the object
    const size_t partAt = objectAt + 8 + Qorv::CollisionFormat::kMoppHeaderSize + 4; // V of the part
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> record = valid;
        std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<long>(at));
        return record;
    };
    auto cut = [&](size_t size) {
        return std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(size));
    };
    struct SCase
    {
        const char* what;
        std::vector<uint8_t> record;
    };
    const std::vector<SCase> cases = {
        {"wrong magic", patched(0, {'Q', 'O', 'R', 'X'})},
        {"wrong version word", patched(12, {0, 0, 0, 2})},
        {"type code 2", patched(objectAt, {0, 0, 0, 2})},
        {"object count past the payload", patched(16, {0, 0, 1, 0})},
        {"tree bytes past the payload", patched(objectAt + 8 + 16, {0, 0, 1, 0})},
        {"part count past the payload", patched(partAt - 4, {0x10, 0, 0, 0})},
        {"vertex count past the payload", patched(partAt, {0, 0, 0, 4})},
        {"triangle count past the payload", patched(partAt + 4, {0, 0x0F, 0xFF, 0xFF})},
        {"triangle count past the shape key", patched(partAt + 4, {0, 0x10, 0, 0})},
        {"index equal to the vertex count", patched(partAt + 8 + 36 + 4, {0, 3})},
        {"material equal to the material count", patched(valid.size() - 1, {2})},
        {"record cut in its last array", cut(valid.size() - 1)},
        {"record cut in its header", cut(10)},
    };
    for (const SCase& c : cases)
    {
        Qorv::Tools::StreamWriter writer;
        writer.AddAsset(1, "COLLISIONMESH", c.record);
        writer.AddAsset(2, "COLLISIONMESH", valid);
        EXPECT_FALSE(LoadChunk(writer)) << c.what;
        EXPECT_EQ(nullptr, FindList(1)) << c.what;
        EXPECT_NE(nullptr, FindList(2)) << c.what;
        Qorv::AssetManager::Instance()->DestroyAll();
    }
}

TEST_F(CollisionObjectTest, MaterialRecordsRegisterTheirNamesAndFailWhenDamaged)
{
    const std::string longName(300, 'x');
    Qorv::Tools::StreamWriter writer;
    writer.AddAsset(1, "COLLISIONMATERIALS", Writer::Materials({"Dirt", "Metal", longName}));
    writer.AddAsset(2, "COLLISIONMATERIALS", Writer::Materials({"Again"}));
    EXPECT_FALSE(LoadChunk(writer)); // a level has one table
    ASSERT_EQ(3u, CollisionMaterialManager::GetNumMaterials());
    EXPECT_EQ(0, CollisionMaterialManager::GetMaterial("Dirt")->GetId());
    EXPECT_EQ(1, CollisionMaterialManager::GetMaterial("metal")->GetId());
    EXPECT_STREQ("Metal", CollisionMaterialManager::GetMaterial("METAL")->GetName());
    EXPECT_EQ(std::string(31, 'x'), CollisionMaterialManager::GetMaterialById(2)->GetName());
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterial("Again"));
    EXPECT_EQ(3u, Qorv::CollisionMesh::GetMaterialCount());
    Qorv::AssetManager::Instance()->DestroyAll();
    EXPECT_FALSE(CollisionMaterialManager::IsInitialized());
    EXPECT_EQ(nullptr, Qorv::CollisionMesh::GetMaterialBase());

    std::vector<uint8_t> nameTooLong = Writer::Materials({"Dirt"});
    nameTooLong[7] = 5; // length 5, 4 bytes left
    std::vector<uint8_t> countTooLarge = Writer::Materials({"Dirt"});
    countTooLarge[3] = 3;
    for (const std::vector<uint8_t>& record : {nameTooLong, countTooLarge})
    {
        Qorv::Tools::StreamWriter bad;
        bad.AddAsset(1, "COLLISIONMATERIALS", record);
        EXPECT_FALSE(LoadChunk(bad));
        EXPECT_FALSE(CollisionMaterialManager::IsInitialized());
    }
}

TEST_F(CollisionObjectTest, HitsOnATreeMeshFindTheirTriangleAndItsMaterial)
{
    RegisterMaterials({"Dirt", "Metal", "Wood", "Ice"});
    SCollisionObjectSource tree;
    tree.parts = {Strip(2, 0.0f), Strip(8, 2.0f)};
    SCollisionObjectSource plain = tree;
    plain.type = 0;
    CollisionObjectList list;
    ASSERT_TRUE(ReadList(list, Writer::Mesh({tree, plain})));
    ASSERT_TRUE(list.CreateHavokShapes());
    CollisionShape* treeShape = list.GetObject(0)->GetHavokShape();
    CollisionShape* plainShape = list.GetObject(1)->GetHavokShape();

    const CCollisionMaterial* hit = CollisionMaterialManager::GetMaterialFromShape(treeShape, (1u << 20) + 5);
    ASSERT_NE(nullptr, hit);
    EXPECT_STREQ("Metal", hit->GetName()); // part 1, triangle 5: 5 % 4
    EXPECT_STREQ("Ice", CollisionMaterialManager::GetMaterialFromShape(treeShape, (1u << 20) + 3)->GetName());
    EXPECT_STREQ("Dirt", CollisionMaterialManager::GetMaterialFromShape(treeShape, 0)->GetName());
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialFromShape(treeShape, 0xFFFFFFFFu));
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialFromShape(treeShape, (1u << 20) + 8));
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialFromShape(plainShape, 0));

    // A ray down through x = 6.3 meets triangle 6 of part 1 (Wood), inside the bounding volume too.
    Qorv::PhysicsKit::World* world = Qorv::PhysicsKit::World::Create(Qorv::PhysicsKit::WorldDesc());
    Qorv::PhysicsKit::BodyDesc desc;
    desc.shape = list.GetObject(0)->GetHavokShapeWrappedInBv();
    desc.motion = Qorv::PhysicsKit::MotionKind::Fixed;
    Qorv::PhysicsKit::Body* body = Qorv::PhysicsKit::Body::Create(desc);
    desc.shape->RemoveReference();
    world->AddBody(body);
    Qorv::PhysicsKit::RayHit ray;
    ASSERT_TRUE(world->CastRay(Vec3{6.3f, 10, 0.1f}, Vec3{6.3f, -10, 0.1f}, 0, ray));
    EXPECT_EQ((1u << 20) | 6u, ray.shapeKey);
    EXPECT_NEAR(2.0f, ray.point.y, 1e-4f);
    EXPECT_STREQ("Wood", CollisionMaterialManager::GetMaterialFromShape(body->GetShape(), ray.shapeKey)->GetName());
    ASSERT_TRUE(world->CastRay(Vec3{0.3f, -10, 0.1f}, Vec3{0.3f, 10, 0.1f}, 0, ray));
    EXPECT_EQ(0u, ray.shapeKey); // from below, part 0 comes first
    EXPECT_STREQ("Dirt", CollisionMaterialManager::GetMaterialFromShape(body->GetShape(), ray.shapeKey)->GetName());
    world->RemoveBody(body);
    body->Destroy();
    world->Destroy();
}

TEST_F(CollisionObjectTest, WorldRaysReportTheStruckTrianglesMaterialNoneForAPlainMeshAndTheBodysDefaultForNoPart)
{
    RegisterMaterials({"Dirt", "Metal"});
    SCollisionObjectSource tree;
    tree.parts = {Strip(2, 0.0f)};
    SCollisionObjectSource plain = tree;
    plain.type = 0;
    CollisionObjectList list;
    ASSERT_TRUE(ReadList(list, Writer::Mesh({tree, plain})));
    ASSERT_TRUE(list.CreateHavokShapes());
    PhysicsManager::Init(0.0f);
    ASSERT_TRUE(PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-50, -50, -50), Qorv::Vector3(50, 50, 50)));
    std::vector<CGameRigidBody*> bodies;
    for (uint32_t i = 0; i < 2; ++i)
    {
        Qorv::PhysicsKit::BodyDesc desc;
        desc.shape = list.GetObject(i)->GetHavokShape();
        desc.position = Vec3{0, 0, i * 10.0f};
        bodies.push_back(CGameRigidBody::Create(desc, nullptr));
        bodies.back()->SetDefaultMaterial(CollisionMaterialManager::GetMaterial("Dirt"));
        ASSERT_TRUE(PhysicsManager::AddEntity(bodies.back()));
    }
    Qorv::Vector3 hit, normal;
    const CCollisionMaterial* material = nullptr;
    ASSERT_TRUE(ISect::DoRayISect(Qorv::Vector3(1.3f, 5, 0), Qorv::Vector3(1.3f, -5, 0), hit, normal, &material, 0));
    EXPECT_STREQ("Metal", material->GetName()); // triangle 1
    ASSERT_TRUE(ISect::DoRayISect(Qorv::Vector3(1.3f, 5, 10), Qorv::Vector3(1.3f, -5, 10), hit, normal, &material, 0));
    EXPECT_EQ(nullptr, material); // a plain mesh's triangles have none, and the body's default is not asked
    Qorv::PhysicsKit::BodyDesc desc;
    desc.shape = Qorv::PhysicsKit::Shape::CreateBox(Vec3{1, 1, 1});
    desc.position = Vec3{0, 0, 20};
    bodies.push_back(CGameRigidBody::Create(desc, nullptr));
    desc.shape->RemoveReference();
    bodies.back()->SetDefaultMaterial(CollisionMaterialManager::GetMaterial("Metal"));
    ASSERT_TRUE(PhysicsManager::AddEntity(bodies.back()));
    ASSERT_TRUE(ISect::DoRayISect(Qorv::Vector3(0, 5, 20), Qorv::Vector3(0, -5, 20), hit, normal, &material, 0));
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Metal", material->GetName()); // a convex body: no part, the body's default
    for (CGameRigidBody* body : bodies)
        body->Release();
    PhysicsManager::Shutdown();
}

TEST_F(CollisionObjectTest, ABoxDroppedOnAMeshComesToRestOnIt)
{
    RegisterMaterials({"Dirt"});
    SCollisionObjectSource ground;
    const float centre[3] = {0, 0, 0};
    ground.parts = {Writer::Grid(centre, 20, 20, 10, 10, 0)};
    CollisionObjectList list;
    ASSERT_TRUE(ReadList(list, Writer::Mesh({ground})));
    ASSERT_TRUE(list.CreateHavokShapes());

    Qorv::PhysicsKit::World* world = Qorv::PhysicsKit::World::Create(Qorv::PhysicsKit::WorldDesc());
    Qorv::PhysicsKit::BodyDesc desc;
    desc.shape = list.GetObject(0)->GetHavokShape();
    desc.motion = Qorv::PhysicsKit::MotionKind::Fixed;
    Qorv::PhysicsKit::Body* floor = Qorv::PhysicsKit::Body::Create(desc);
    desc.shape = Shape::CreateBox(Vec3{0.5f, 0.5f, 0.5f});
    desc.motion = Qorv::PhysicsKit::MotionKind::Dynamic;
    desc.mass = 1.0f;
    desc.position = Vec3{1.3f, 3.0f, -2.6f};
    Qorv::PhysicsKit::Body* box = Qorv::PhysicsKit::Body::Create(desc);
    desc.shape->RemoveReference();
    world->AddBody(floor);
    world->AddBody(box);
    for (int i = 0; i < 150; ++i)
        world->Step(1.0f / 30.0f);
    const Vec3 rest = box->GetPosition();
    const Vec3 velocity = box->GetLinearVelocity();
    EXPECT_NEAR(0.5f, rest.y, 0.02f);
    EXPECT_NEAR(1.3f, rest.x, 0.25f);
    EXPECT_NEAR(-2.6f, rest.z, 0.25f);
    EXPECT_NEAR(0.0f, velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z, 1e-4f);
    world->RemoveBody(box);
    world->RemoveBody(floor);
    box->Destroy();
    floor->Destroy();
    world->Destroy();
}

TEST_F(CollisionObjectTest, BoundingVolumesAndMaximalBoundsFollowTheMeshExtent)
{
    RegisterMaterials({"Dirt"});
    struct SCase
    {
        float dx;
        Shape::Kind bounding;
    };
    for (const SCase& c :
         {SCase{0.0f, Shape::Kind::Box}, SCase{0.0005f, Shape::Kind::Box}, SCase{5.0f, Shape::Kind::Compound}})
    {
        SCollisionObjectSource object;
        object.parts = {Part({c.dx - 1, -2, -3, c.dx + 1, 2, 3, c.dx, 0, 0}, {0, 1, 2}, {0})};
        CollisionObjectList list;
        ASSERT_TRUE(ReadList(list, Writer::Mesh({object})));
        ASSERT_TRUE(list.CreateHavokShapes());
        CollisionShape* wrapped = list.GetObject(0)->GetHavokShapeWrappedInBv();
        ASSERT_NE(nullptr, wrapped);
        EXPECT_EQ(wrapped, list.GetObject(0)->GetHavokShapeWrappedInBv()); // made once
        wrapped->RemoveReference();
        EXPECT_EQ(list.GetObject(0)->GetHavokShape(), wrapped->GetChildShape());
        Shape* bounding = wrapped->GetBoundingShape();
        ASSERT_EQ(c.bounding, bounding->GetKind()) << c.dx;
        const Shape* box = c.bounding == Shape::Kind::Box ? bounding : bounding->GetCompoundChild(0);
        EXPECT_NEAR(1.0f, box->GetBoxHalfExtents().x, 1e-5f);
        EXPECT_NEAR(3.0f, box->GetBoxHalfExtents().z, 1e-5f);
        Vec3 min, max;
        bounding->GetLocalBounds(min, max);
        EXPECT_NEAR(c.dx + 1.0f, max.x, 1e-3f) << c.dx;
        wrapped->RemoveReference();
    }

    SCollisionObjectSource turning;
    turning.type = 0;
    turning.flags = 1;
    turning.parts = {Part({3, 4, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2}, {0})};
    CollisionObjectList list;
    ASSERT_TRUE(ReadList(list, Writer::Mesh({turning})));
    EXPECT_EQ(nullptr, list.GetObject(0)->GetMaximalAabbShape());
    ASSERT_TRUE(list.CreateHavokShapes());
    const Qorv::MaximalAabbMeshShape* maximal = list.GetObject(0)->GetMaximalAabbShape();
    ASSERT_NE(nullptr, maximal);
    EXPECT_FLOAT_EQ(5.0f, maximal->GetRadius());
    Qorv::Matrix4 transform = Qorv::Matrix4::IDENTITY;
    transform(0, 0) = 0.0f; // a quarter turn changes nothing
    transform(0, 2) = -1.0f;
    transform(2, 0) = 1.0f;
    transform(2, 2) = 0.0f;
    transform(3, 0) = 10.0f;
    Qorv::AxisAlignedBox box;
    maximal->getAabb(transform, 0.5f, box);
    EXPECT_EQ(Qorv::Vector3(5, -5, -5), box.mMin);
    EXPECT_EQ(Qorv::Vector3(15, 5, 5), box.mMax);

    SCollisionObjectSource empty;
    empty.parts = {Part({}, {}, {})};
    CollisionObjectList none;
    ASSERT_TRUE(ReadList(none, Writer::Mesh({empty})));
    ASSERT_TRUE(none.CreateHavokShapes());
    EXPECT_EQ(-1.0f, Qorv::MaximalAabbMeshShape(none.GetObject(0)->GetMesh()).GetRadius());
}

TEST_F(CollisionObjectTest, ParameterBlocksAttachByPointerAndAreDetachedByFlush)
{
    RegisterMaterials({"Dirt", "Metal"});
    auto* block = reinterpret_cast<CCollisionMaterialParams*>(&mBlockStandIn);
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialByParams(block));
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialByParams(nullptr));
    CollisionMaterialManager::GetMaterial("Metal")->SetParams(block);
    EXPECT_EQ(CollisionMaterialManager::GetMaterial("Metal"), CollisionMaterialManager::GetMaterialByParams(block));
    CollisionMaterialManager::Flush();
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialByParams(block));
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterial("Metal")->GetParams());

    const uint32_t path[8] = {7, 9, 0xFFFFFFFFu, 4, 4, 4, 4, 4};
    EXPECT_EQ(9u, HavokTools::GetLeafShapeKeyFromHierarchyArray(path));
    EXPECT_EQ(0xFFFFFFFFu, HavokTools::GetLeafShapeKeyFromHierarchyArray(path + 2));
    const uint32_t full[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(8u, HavokTools::GetLeafShapeKeyFromHierarchyArray(full));
}

} // namespace
