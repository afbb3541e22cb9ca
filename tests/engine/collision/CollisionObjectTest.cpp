// Collision records: reading and writing them, their kit shapes, and the
// damaged records that must fail while the chunk around them stays in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// One part is three floats per vertex, three indices per triangle and one material byte per
// triangle, so the three sizes must agree with each other.
SCollisionPartSource Part(std::vector<float> vertices, std::vector<uint16_t> indices, std::vector<uint8_t> materials)
{
    return SCollisionPartSource{std::move(vertices), std::move(indices), std::move(materials)};
}

// One triangle per unit of x: triangle i spans x in [i, i + 1] at height y, material i % 4.
SCollisionPartSource Strip(int triangles, float y)
{
    // Triangles share no vertices: triangle i owns vertices 3i to 3i + 2, so triangle 2 uses 6, 7
    // and 8. Each is two units wide in z at its left edge and narrows to a point at x + 1, so a
    // ray meant to hit it has to stay near z = 0.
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

// A small generator, so every run casts the same rays.
struct SRandom
{
    // The seed must not be zero: shifts and exclusive ors of zero give zero, and each call would
    // then return lo.
    uint32_t state = 0x9E3779B9u;
    float Next(float lo, float hi)
    {
        // The state is cut to 100,000 steps, so the factor runs from 0 to 0.99999 and the same
        // seed gives the same sequence on each run.
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return lo + (hi - lo) * static_cast<float>(state % 100000u) / 100000.0f;
    }
};

// A level's collision: rolling ground of 3,200 triangles (cells of one unit)
// with a metal plate and boxes on it as a second part, a ramp of explicit
// triangles, and a plain (type 0) wall; type 1 objects carry trees when asked.
std::vector<SCollisionObjectSource> LevelObjects(bool trees)
{
    const float origin[3] = {0, 0, 0};
    SCollisionPartSource ground = Writer::Grid(origin, 40, 40, 40, 40, 0);
    Writer::PaintGrid(ground, 3, 3, 9, 7, 1);
    // Moves just the y of each vertex, by at most 0.8 up or down, so the indices and materials set
    // above still fit.
    for (size_t v = 0; v < ground.vertices.size(); v += 3)
        ground.vertices[v + 1] = 0.8f * std::sin(0.37f * ground.vertices[v]) * std::cos(0.29f * ground.vertices[v + 2]);
    SCollisionPartSource boxes;
    for (int i = 0; i < 6; ++i)
    {
        // Box 0 stands at (-15, 1.5, 4) and box 5 at (15, 1.5, -11). All six span y from 0 to 3
        // and get deeper in z, from a half extent of 0.5 to 1.75.
        const float centre[3] = {-15.0f + 6.0f * i, 1.5f, 4.0f - 3.0f * i}, half[3] = {1.0f, 1.5f, 0.5f + 0.25f * i};
        const SCollisionPartSource box = Writer::Box(centre, half, static_cast<uint8_t>(i % 2));
        // Each box numbers its vertices from zero, so its indices are shifted by the vertices
        // already collected. The base has to be taken before this box's vertices are appended.
        const uint16_t base = static_cast<uint16_t>(boxes.vertices.size() / 3);
        boxes.vertices.insert(boxes.vertices.end(), box.vertices.begin(), box.vertices.end());
        for (uint16_t index : box.indices)
            boxes.indices.push_back(static_cast<uint16_t>(base + index));
        boxes.materials.insert(boxes.materials.end(), box.materials.begin(), box.materials.end());
    }
    SCollisionObjectSource terrain;
    // The order of the parts matters: the ground is part 0 and the boxes part 1, and a hit's shape
    // key carries the part's index.
    terrain.parts = {ground, boxes};
    SCollisionObjectSource ramp;
    // Triangles 0 and 1 form a slope from y = 0 at z = 10 to y = 3 at z = 16, and triangle 2
    // continues from its upper edge to a tip at (0, 5, 19).
    ramp.parts = {Part({-4, 0, 10, 4, 0, 10, 4, 3, 16, -4, 3, 16, 0, 5, 19}, {0, 1, 2, 0, 2, 3, 3, 2, 4}, {1, 0, 1})};
    const float wallCentre[3] = {0, 2, -19}, wallHalf[3] = {20, 2, 0.5f};
    SCollisionObjectSource wall;
    wall.type = 0;
    wall.parts = {Writer::Box(wallCentre, wallHalf, 0)};
    terrain.buildTree = ramp.buildTree = trees;
    // The level test counts on this order: objects 0 and 1 may carry trees, object 2 is the plain
    // wall.
    return {terrain, ramp, wall};
}

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ here, and so do two values
// one rounding step apart.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A ray's answer with every float as its bits: body index, shape key, fraction, point, normal.
using SHitBits = std::array<uint32_t, 9>;

// Gathers the hits of one ray in a form that can be compared between two worlds. Body pointers
// differ from world to world, so Answer replaces each with its index in the world's list of level
// bodies; the collector refers to that list and must not outlive it.
class AllHits : public Qorv::PhysicsKit::RayHitCollector
{
public:
    explicit AllHits(const std::vector<Qorv::PhysicsKit::Body*>& bodies) : mBodies(bodies) {}
    float AddRayHit(const Qorv::PhysicsKit::RayHit& hit) override
    {
        mHits.push_back(Answer(hit));
        // The answer is the constant 1 and not the hit's own fraction, so a near hit does not
        // shorten the ray for those behind it.
        return 1.0f;
    }
    SHitBits Answer(const Qorv::PhysicsKit::RayHit& hit) const
    {
        // A body that is not in the list, such as a crate, gets the list's size as its index,
        // which is 3 for the level's three objects. That holds in both worlds, so crate hits still
        // compare.
        const auto body = std::find(mBodies.begin(), mBodies.end(), hit.body) - mBodies.begin();
        const Vec3& p = hit.point;
        const Vec3& n = hit.normal;
        return {static_cast<uint32_t>(body),
                hit.shapeKey,
                Bits(hit.fraction),
                Bits(p.x),
                Bits(p.y),
                Bits(p.z),
                Bits(n.x),
                Bits(n.y),
                Bits(n.z)};
    }
    std::vector<SHitBits> Sorted()
    {
        // Two trees may be walked in different orders, so hits are sorted before they are
        // compared. The order is by body, then shape key, then the remaining bits, not by distance
        // along the ray.
        std::sort(mHits.begin(), mHits.end());
        return mHits;
    }

private:
    const std::vector<Qorv::PhysicsKit::Body*>& mBodies;
    std::vector<SHitBits> mHits;
};

// One list's objects as fixed bodies in a world of their own, with boxes to drop on them.
struct SLevelWorld
{
    Qorv::PhysicsKit::World* world = Qorv::PhysicsKit::World::Create(Qorv::PhysicsKit::WorldDesc());
    std::vector<Qorv::PhysicsKit::Body*> bodies;
    std::vector<Qorv::PhysicsKit::Body*> crates;

    explicit SLevelWorld(const CollisionObjectList& list)
    {
        for (uint32_t i = 0; i < list.GetCount(); ++i)
        {
            Qorv::PhysicsKit::BodyDesc desc;
            // The list keeps its own reference to this shape, so nothing is released here, unlike
            // the crate shapes below, which this constructor makes itself.
            desc.shape = list.GetObject(i)->GetHavokShape();
            bodies.push_back(Qorv::PhysicsKit::Body::Create(desc));
            world->AddBody(bodies.back());
        }
        // A fresh generator with the fixed seed gives each SLevelWorld the same crates at the same
        // places. Comparing two worlds after stepping them depends on it.
        SRandom random;
        for (int i = 0; i < 6; ++i)
        {
            Qorv::PhysicsKit::BodyDesc desc;
            desc.shape = Shape::CreateBox(Vec3{0.4f, 0.3f, 0.5f});
            desc.motion = Qorv::PhysicsKit::MotionKind::Dynamic;
            desc.mass = 2.0f;
            // Values in braces are evaluated from left to right, so the three draws go to x, y and
            // z in that order with any compiler.
            desc.position = Vec3{random.Next(-18, 18), random.Next(3, 6), random.Next(-18, 18)};
            // The sine and cosine of 22.5 degrees, half of a 45 degree turn about y.
            desc.rotation = Qorv::PhysicsKit::Rotation{0.0f, 0.38268f, 0.0f, 0.92388f};
            crates.push_back(Qorv::PhysicsKit::Body::Create(desc));
            // The body holds its own reference by now. Dropping the one from CreateBox lets the
            // shape go with the body; kept, it would show up in TearDown's shape count.
            desc.shape->RemoveReference();
            world->AddBody(crates.back());
        }
    }
    // Bodies leave the world before they are destroyed, and the world goes last. A local
    // SLevelWorld ends with its test's body, so its shapes are released before TearDown counts
    // them.
    ~SLevelWorld()
    {
        for (auto* list : {&bodies, &crates})
            for (Qorv::PhysicsKit::Body* body : *list)
            {
                world->RemoveBody(body);
                body->Destroy();
            }
        world->Destroy();
    }
};

// Gives each test a fresh asset manager and an empty material table, and checks that the test
// leaves as many live shapes as it found. Tests either read a record straight into a list with
// ReadList, then create the shapes themselves, or send records through the asset handlers with
// LoadChunk and look up the result with FindList.
class CollisionObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs before each test, but the two handlers are registered once per process, so a
        // static flag guards them.
        static bool sbRegistered = false;
        if (!sbRegistered)
        {
            CollisionMeshHandler::Init();
            CollisionMaterialsHandler::Init();
            sbRegistered = true;
        }
        Qorv::AssetManager::Init();
        // The count is compared with this starting value and not with zero, so shapes alive before
        // the test do not matter.
        miLiveShapes = Shape::GetLiveShapeCount();
    }
    void TearDown() override
    {
        // Destroys the lists that were loaded as assets, which must release their shapes before
        // the count below. Lists that are local to a test are already gone at this point.
        Qorv::AssetManager::Instance()->DestroyAll();
        // A test that called RegisterMaterials has no materials asset for DestroyAll to take down,
        // so the manager and the mesh's table pointer are reset by hand. Otherwise the next test
        // would start with this one's names.
        CollisionMaterialManager::Shutdown();
        Qorv::CollisionMesh::SetMaterialTable(nullptr, 0, 0);
        EXPECT_EQ(miLiveShapes, Shape::GetLiveShapeCount()); // lists release every shape they made
    }

    static void RegisterMaterials(const std::vector<const char*>& names)
    {
        // The order of the names decides their ids: with Dirt and Metal, the material byte 1 in a
        // mesh part means Metal. The assertion leaves just this helper when it fails, and the
        // calling test goes on.
        ASSERT_TRUE(CollisionMaterialManager::Init(static_cast<unsigned int>(names.size())));
        for (const char* name : names)
            CollisionMaterialManager::Register(name);
        CollisionMaterialManager::PostInit();
    }

    // Reads a list from the payload; consumed receives the bytes read.
    static bool ReadList(CollisionObjectList& list, std::vector<uint8_t> payload, unsigned int* consumed = nullptr)
    {
        // The payload is a copy that is gone when this function returns, so a list used afterwards
        // must not point into it.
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
        // HandleAssetChunk starts behind the chunk's first four bytes, so both the pointer and the
        // size leave them out. The buffer ends with this function, and loaded assets must not
        // refer to it.
        data.Open(chunk.data() + 4, static_cast<unsigned int>(chunk.size() - 4), nullptr);
        return Qorv::AssetHandler::HandleAssetChunk(data);
    }

    static CollisionObjectList* FindList(uint64_t id)
    {
        void* asset = nullptr;
        if (!Qorv::AssetManager::Instance()->FindObject(id, &asset, nullptr))
            return nullptr;
        // Nothing here checks the asset's type, so look up just those ids that were added as
        // COLLISIONMESH. The pointer is good until DestroyAll.
        return static_cast<CollisionObjectList*>(asset);
    }

    int mBlockStandIn = 0; // an address for a parameter block
    int miLiveShapes = 0;
};

// Reads a record, creates the shapes and writes the list out again. Creating the shapes comes
// between reading and writing on purpose of the comparison: if it altered the list's data, the
// bytes would differ.
TEST_F(CollisionObjectTest, RecordsReadBackFieldForFieldAndWriteBackTheSameBytes)
{
    RegisterMaterials({"Dirt", "Metal"});
    SCollisionObjectSource plain;
    // Type 0 with flag 1 must come back as kTypeMesh with IsMaximalAabb set.
    plain.type = 0;
    plain.flags = 1;
    plain.parts = {Part({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 2, 1}, {1})};
    SCollisionObjectSource tree;
    tree.moppOffset[0] = -2.5f;
    tree.moppOffset[3] = 7.0f;
    // Five bytes that are no tree of the tools' format. They have to survive reading and writing
    // unchanged, although the shape builds its own tree instead of using them.
    tree.moppBytes = {0xDE, 0xAD, 0xBE, 0xEF, 0x00};
    // The empty part comes first, so the triangles below are found in part 1 just when a part
    // without data keeps its place.
    tree.parts = {Part({}, {}, {}), Part({0, 1, 0, 2, 1, 0, 0, 1, 2, 5, 5, 5}, {0, 2, 1, 1, 2, 3}, {0, 1})};
    SCollisionObjectSource kitTree; // tree bytes from the tools, used in place once the shapes are made
    kitTree.parts = {Strip(2, 1.0f), Strip(2, 0.0f)};

    // One object, three of mixed kinds, and none at all: an empty list also reads, creates its
    // shapes with success and writes back.
    for (const std::vector<SCollisionObjectSource>& objects :
         {std::vector<SCollisionObjectSource>{tree}, std::vector<SCollisionObjectSource>{plain, tree, kitTree},
          std::vector<SCollisionObjectSource>{}})
    {
        const std::vector<uint8_t> record = Writer::Mesh(objects);
        CollisionObjectList list;
        unsigned int consumed = 0;
        ASSERT_TRUE(ReadList(list, record, &consumed)) << objects.size() << " objects";
        EXPECT_EQ(record.size(), consumed);
        ASSERT_EQ(objects.size(), list.GetCount());
        ASSERT_TRUE(list.CreateHavokShapes());

        // Write puts out what follows the header, so the header is copied from the record. The
        // rest starts as 0xCC, which makes bytes that Write skipped stand out in the comparison.
        std::vector<uint8_t> written(record.size(), 0xCC);
        std::memcpy(written.data(), record.data(), Qorv::CollisionFormat::kHeaderSize);
        Qorv::MemSerialData out;
        out.Open(written.data() + Qorv::CollisionFormat::kHeaderSize,
                 static_cast<unsigned int>(record.size() - Qorv::CollisionFormat::kHeaderSize), nullptr);
        ASSERT_TRUE(list.Write(out));
        EXPECT_EQ(record, written) << objects.size() << " objects";
    }

    CollisionObjectList list;
    ASSERT_TRUE(ReadList(list, Writer::Mesh({plain, tree, kitTree})));
    ASSERT_TRUE(list.CreateHavokShapes());
    EXPECT_FALSE(list.GetObject(0)->GetHavokShape()->HasMeshTreeFromBytes()); // a plain mesh builds its tree
    EXPECT_FALSE(list.GetObject(1)->GetHavokShape()->HasMeshTreeFromBytes()); // so do another kit's bytes
    EXPECT_TRUE(list.GetObject(2)->GetHavokShape()->HasMeshTreeFromBytes());
    const CollisionObject* first = list.GetObject(0);
    // The cast comes before the type is known; the assertion on kTypeMopp below must stay ahead of
    // the calls that need a MoppObject.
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
    // GetTriangle steps by three indices: triangle 1 starts at index 3 and reads 1, 2, 3.
    EXPECT_EQ(part->GetTriangles() + 3, part->GetTriangle(1));
    EXPECT_EQ(3, part->GetTriangle(1)[2]);
    EXPECT_EQ(1, part->GetMaterials()[1]);
    // With two triangles, 2 is the first number past the end; it and a negative one both give
    // null.
    EXPECT_EQ(nullptr, part->GetTriangle(2));
    EXPECT_EQ(nullptr, part->GetTriangle(-1));
    Qorv::Vector3 v;
    part->GetVertex(3, v);
    EXPECT_EQ(Qorv::Vector3(5, 5, 5), v);
    // The part has four vertices, so 4 is one too many. v still holds 5, 5, 5 from the call
    // before, so the zeros show that GetVertex overwrites it for a bad index as well.
    part->GetVertex(4, v);
    EXPECT_EQ(Qorv::Vector3(0, 0, 0), v);
    EXPECT_EQ(nullptr, list.GetObject(3));
}

// Every damaged record fails alone: the chunk reader skips exactly its
// payload, so the good record after it still loads.
TEST_F(CollisionObjectTest, DamagedRecordsFailAndLeaveTheChunkInStep)
{
    RegisterMaterials({"Dirt", "Metal"});
    SCollisionObjectSource good;
    good.parts = {Part({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 2, 1}, {1})};
    good.buildTree = false; // the offsets below skip no tree bytes
    const std::vector<uint8_t> valid = Writer::Mesh({good});
    // Without tree bytes the record is laid out as: header at 0, object count at 16, type and
    // flags at 20, four offset floats at 28, tree size at 44, part count at 48, V at 52, triangle
    // count at 56, then 36 bytes of vertices, 6 of indices and 1 of materials. That makes 103
    // bytes, with numbers stored high byte first.
    const size_t objectAt = Qorv::CollisionFormat::kHeaderSize + 4;                  // type code of the object
    const size_t partAt = objectAt + 8 + Qorv::CollisionFormat::kMoppHeaderSize + 4; // V of the part
    // Overwrites bytes in a copy of the good record and keeps its length, so each case differs
    // from a loading record in one field. The patch must end within the record.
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
    // The counts are chosen near their limits. Four vertices need 48 bytes from offset 60, up to
    // 108, but the record ends at 103. 0x0FFFFF is the largest triangle number a shape key can
    // hold below bit 20, so it fails for lack of bytes, while 0x100000 no longer fits the key.
    // Index 3 and material 2 are each one past the last valid value, for three vertices and two
    // materials.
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
        // The load reports failure as soon as one record is bad, yet it has to carry on: asset 2
        // sits behind the damaged one and is found just when exactly the stated payload was
        // skipped.
        EXPECT_FALSE(LoadChunk(writer)) << c.what;
        EXPECT_EQ(nullptr, FindList(1)) << c.what;
        EXPECT_NE(nullptr, FindList(2)) << c.what;
        // The next case uses ids 1 and 2 again, so both must be free.
        Qorv::AssetManager::Instance()->DestroyAll();
    }
}

TEST_F(CollisionObjectTest, MaterialRecordsRegisterTheirNamesAndFailWhenDamaged)
{
    const std::string longName(300, 'x');
    Qorv::Tools::StreamWriter writer;
    // The over-long name stands last, and of its 300 characters 31 are kept, as the lookup by id
    // shows below.
    writer.AddAsset(1, "COLLISIONMATERIALS", Writer::Materials({"Dirt", "Metal", longName}));
    // The second table must be refused without disturbing the first: its name is not found
    // afterwards and the count stays at 3.
    writer.AddAsset(2, "COLLISIONMATERIALS", Writer::Materials({"Again"}));
    EXPECT_FALSE(LoadChunk(writer)); // a level has one table
    ASSERT_EQ(3u, CollisionMaterialManager::GetNumMaterials());
    EXPECT_EQ(0, CollisionMaterialManager::GetMaterial("Dirt")->GetId());
    // Lookups ignore case, while GetName returns the spelling from the record.
    EXPECT_EQ(1, CollisionMaterialManager::GetMaterial("metal")->GetId());
    EXPECT_STREQ("Metal", CollisionMaterialManager::GetMaterial("METAL")->GetName());
    EXPECT_EQ(std::string(31, 'x'), CollisionMaterialManager::GetMaterialById(2)->GetName());
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterial("Again"));
    EXPECT_EQ(3u, Qorv::CollisionMesh::GetMaterialCount());
    // This table came from an asset, so destroying the asset has to shut down the manager and
    // clear the mesh's table pointer too.
    Qorv::AssetManager::Instance()->DestroyAll();
    EXPECT_FALSE(CollisionMaterialManager::IsInitialized());
    EXPECT_EQ(nullptr, Qorv::CollisionMesh::GetMaterialBase());

    std::vector<uint8_t> nameTooLong = Writer::Materials({"Dirt"});
    // The record starts with a four byte count and then a four byte length, high byte first, so
    // byte 7 is the low end of the first length and byte 3 that of the count.
    nameTooLong[7] = 5; // length 5, 4 bytes left
    std::vector<uint8_t> countTooLarge = Writer::Materials({"Dirt"});
    countTooLarge[3] = 3;
    for (const std::vector<uint8_t>& record : {nameTooLong, countTooLarge})
    {
        Qorv::Tools::StreamWriter bad;
        bad.AddAsset(1, "COLLISIONMATERIALS", record);
        EXPECT_FALSE(LoadChunk(bad));
        // With a count of 3, the one name present may be read before the failure shows. The
        // manager must not be left half filled, or the next table would be refused.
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

    // A shape key holds the part from bit 20 upwards and the triangle below it, so this is
    // triangle 5 of part 1.
    const CCollisionMaterial* hit = CollisionMaterialManager::GetMaterialFromShape(treeShape, (1u << 20) + 5);
    ASSERT_NE(nullptr, hit);
    EXPECT_STREQ("Metal", hit->GetName()); // part 1, triangle 5: 5 % 4
    EXPECT_STREQ("Ice", CollisionMaterialManager::GetMaterialFromShape(treeShape, (1u << 20) + 3)->GetName());
    EXPECT_STREQ("Dirt", CollisionMaterialManager::GetMaterialFromShape(treeShape, 0)->GetName());
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialFromShape(treeShape, 0xFFFFFFFFu));
    // Part 1 has triangles 0 to 7, so 8 is the first without a material.
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialFromShape(treeShape, (1u << 20) + 8));
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialFromShape(plainShape, 0));

    // A ray down through x = 6.3 meets triangle 6 of part 1 (Wood), inside the bounding volume too.
    Qorv::PhysicsKit::World* world = Qorv::PhysicsKit::World::Create(Qorv::PhysicsKit::WorldDesc());
    Qorv::PhysicsKit::BodyDesc desc;
    // The wrapped shape comes with a reference for the caller, which is dropped below once the
    // body holds its own. The plain shape of the list is used elsewhere without that step.
    desc.shape = list.GetObject(0)->GetHavokShapeWrappedInBv();
    desc.motion = Qorv::PhysicsKit::MotionKind::Fixed;
    Qorv::PhysicsKit::Body* body = Qorv::PhysicsKit::Body::Create(desc);
    desc.shape->RemoveReference();
    world->AddBody(body);
    Qorv::PhysicsKit::RayHit ray;
    // Part 0 ends at x = 2, so just part 1 lies under this ray. At x = 6.3 triangle 6 still
    // reaches 0.7 to each side, which covers z = 0.1.
    ASSERT_TRUE(world->CastRay(Vec3{6.3f, 10, 0.1f}, Vec3{6.3f, -10, 0.1f}, 0, ray));
    EXPECT_EQ((1u << 20) | 6u, ray.shapeKey);
    EXPECT_NEAR(2.0f, ray.point.y, 1e-4f);
    EXPECT_STREQ("Wood", CollisionMaterialManager::GetMaterialFromShape(body->GetShape(), ray.shapeKey)->GetName());
    // This ray meets the triangles from the other side than the first one did, and must hit them
    // as well. Triangle 0 of part 0 lies at y = 0, ahead of triangle 0 of part 1 at y = 2.
    ASSERT_TRUE(world->CastRay(Vec3{0.3f, -10, 0.1f}, Vec3{0.3f, 10, 0.1f}, 0, ray));
    EXPECT_EQ(0u, ray.shapeKey); // from below, part 0 comes first
    EXPECT_STREQ("Dirt", CollisionMaterialManager::GetMaterialFromShape(body->GetShape(), ray.shapeKey)->GetName());
    world->RemoveBody(body);
    body->Destroy();
    world->Destroy();
}

// The tools' tree bytes give the same tree the kit would build: rays (closest
// hit and every hit), the bounds and bodies resting on the ground come out
// bit for bit as in the same level built at load.
TEST_F(CollisionObjectTest, ALevelWithTreeBytesAnswersRaysExactlyLikeTheSameLevelBuiltAtLoad)
{
    RegisterMaterials({"Dirt", "Metal"});
    Qorv::Tools::StreamWriter writer;
    // Both records describe the same level; they differ in whether the tree bytes of terrain and
    // ramp are included.
    writer.AddAsset(1, "COLLISIONMESH", Writer::Mesh(LevelObjects(true)));
    writer.AddAsset(2, "COLLISIONMESH", Writer::Mesh(LevelObjects(false)));
    ASSERT_TRUE(LoadChunk(writer));
    const CollisionObjectList* withTrees = FindList(1);
    const CollisionObjectList* built = FindList(2);
    ASSERT_TRUE(withTrees && built);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const Shape* fromBytes = withTrees->GetObject(i)->GetHavokShape();
        const Shape* fromMesh = built->GetObject(i)->GetHavokShape();
        EXPECT_EQ(i < 2, fromBytes->HasMeshTreeFromBytes()) << i; // the plain wall builds its own
        EXPECT_FALSE(fromMesh->HasMeshTreeFromBytes()) << i;
        Vec3 min[2], max[2];
        fromBytes->GetLocalBounds(min[0], max[0]);
        fromMesh->GetLocalBounds(min[1], max[1]);
        EXPECT_EQ(0, std::memcmp(&min[0], &min[1], sizeof(Vec3))) << i;
        EXPECT_EQ(0, std::memcmp(&max[0], &max[1], sizeof(Vec3))) << i;
    }

    // The crates of both worlds start at the same places, and no step is taken before the rays are
    // cast, so rays that strike a crate can be compared too.
    SLevelWorld a(*withTrees), b(*built);
    SRandom random;
    int hits = 0;
    for (int r = 0; r < 3000; ++r)
    {
        Vec3 from, to;
        if (r % 3 == 0) // straight down, every other one on a grid line or corner, where triangles meet
        {
            // Among the vertical rays, r = 0 falls on x whole and z at a half, the middle of a
            // cell's edge; r = 6 falls on a corner, with both whole; r = 3 falls anywhere. On
            // edges and corners several triangles are equally near, and both trees have to settle
            // on the same one.
            const bool onGrid = r % 2 == 0;
            const float x = onGrid ? std::round(random.Next(-20, 20)) : random.Next(-21, 21);
            const float z =
                onGrid ? std::round(random.Next(-20, 20)) + (r % 4 == 0 ? 0.5f : 0.0f) : random.Next(-21, 21);
            from = Vec3{x, 10, z};
            to = Vec3{x, -10, z};
        }
        else // any way through the level, from inside it or across it
        {
            from = Vec3{random.Next(-25, 25), random.Next(-2, 8), random.Next(-25, 25)};
            to = Vec3{random.Next(-25, 25), random.Next(-2, 8), random.Next(-25, 25)};
        }
        Qorv::PhysicsKit::RayHit hitA, hitB;
        const bool hitInA = a.world->CastRay(from, to, 0, hitA);
        // The closest hit and the full set of hits are compared separately: two trees could find
        // the same triangles and still pick different ones among equals.
        ASSERT_EQ(hitInA, b.world->CastRay(from, to, 0, hitB)) << r;
        AllHits allA(a.bodies), allB(b.bodies);
        a.world->CastRay(from, to, 0, allA);
        b.world->CastRay(from, to, 0, allB);
        ASSERT_EQ(allB.Sorted(), allA.Sorted()) << r;
        // Without a hit, hitA and hitB hold no answer to compare. The full sets were compared
        // above even for such rays.
        if (!hitInA)
            continue;
        ++hits;
        ASSERT_EQ(allB.Answer(hitB), allA.Answer(hitA)) << r;
        // Both levels share one material table, so equal pointers mean the same material. Two
        // nulls count as equal, as for the plain wall.
        EXPECT_EQ(CollisionMaterialManager::GetMaterialFromShape(hitB.body->GetShape(), hitB.shapeKey),
                  CollisionMaterialManager::GetMaterialFromShape(hitA.body->GetShape(), hitA.shapeKey));
    }
    // Guards against a level or rays that miss each other, where the comparisons above would hold
    // with next to nothing compared.
    EXPECT_GT(hits, 1500);

    // Three simulated seconds, stepped alike in both worlds. Any difference in the contacts found
    // on the way would grow and show in the final positions or rotations.
    for (int step = 0; step < 90; ++step)
    {
        a.world->Step(1.0f / 30.0f);
        b.world->Step(1.0f / 30.0f);
    }
    for (size_t i = 0; i < a.crates.size(); ++i)
    {
        const Vec3 pa = a.crates[i]->GetPosition(), pb = b.crates[i]->GetPosition();
        const Qorv::PhysicsKit::Rotation ra = a.crates[i]->GetRotation(), rb = b.crates[i]->GetRotation();
        EXPECT_EQ(0, std::memcmp(&pa, &pb, sizeof pa)) << i;
        EXPECT_EQ(0, std::memcmp(&ra, &rb, sizeof ra)) << i;
        // A crate lying flat on a box has its centre at y = 3.3, since the boxes end at 3 and the
        // crate's half height is 0.3.
        EXPECT_LT(pa.y, 3.5f) << i; // came down onto the level
    }
}

// Tree bytes are checked whole against their mesh before use: damaged ones
// fail the record, which leaves the chunk in step. Bytes of another kit or
// another version of ours are opaque and the mesh builds its tree.
TEST_F(CollisionObjectTest, DamagedTreeBytesFailTheRecordAndOpaqueOnesBuild)
{
    RegisterMaterials({"Dirt", "Metal", "Wood", "Ice"});
    SCollisionObjectSource object;
    object.parts = {Strip(6, 0.0f), Strip(3, 1.0f)};
    const std::vector<uint8_t> valid = Writer::Mesh({object});
    // The tree starts behind the header, the object count, type and flags, and the object's own
    // header, whose last four bytes give the tree's size.
    const size_t treeAt = Qorv::CollisionFormat::kHeaderSize + 4 + 8 + Qorv::CollisionFormat::kMoppHeaderSize;
    // Reads from the good record and not from a patched one, so the values the cases start from do
    // not depend on each other.
    const auto be32 = [&](size_t at) {
        return uint32_t(valid[at]) << 24 | uint32_t(valid[at + 1]) << 16 | uint32_t(valid[at + 2]) << 8 | valid[at + 3];
    };
    const uint32_t treeSize = be32(treeAt - 4);
    const uint32_t nodes = be32(treeAt + 8);
    ASSERT_EQ(17u, nodes); // 2 x 9 triangles - 1
    // Offsets within the tree: magic at 0, version at 4, node count at 8, subtree count at 12,
    // lower bounds at 16, upper bounds at 32, quantization at 48 and nodes from 64. A node takes
    // 16 bytes with its value in the last four. Subtrees follow the nodes, each 32 bytes, with the
    // first node at 12 and the node count at 16.
    const size_t nodesAt = treeAt + 64, subtreesAt = nodesAt + 16 * nodes;
    // A value of zero or more marks a leaf and names its triangle. A negative one marks an inner
    // node, and its amount is the number of nodes to skip to get past it: the root has -17, the
    // whole tree.
    auto value = [&](uint32_t node) { return static_cast<int32_t>(be32(nodesAt + 16 * node + 12)); };
    std::vector<uint32_t> leaves, inner;
    for (uint32_t i = 0; i < nodes; ++i)
        (value(i) >= 0 ? leaves : inner).push_back(i);
    // The cases below count on this form. inner[1] must span more than three nodes, because one
    // case shortens its span by two, and -5 then becomes -3, which could still be a span but is
    // the wrong one here.
    ASSERT_TRUE(value(0) == -17 && inner.size() == 8 && value(inner[1]) < -3); // a root over an inner child
    auto word = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    };
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> record = valid;
        std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<long>(at));
        return record;
    };
    // Removes the last 32 byte subtree and lowers the tree size to match, so the parts behind it
    // are still read from the right place. What is left wrong is the subtree count inside the
    // tree.
    auto withoutLastSubtree = [&]() {
        std::vector<uint8_t> record = patched(treeAt - 4, word(treeSize - 32));
        record.erase(record.begin() + static_cast<long>(treeAt + treeSize - 32),
                     record.begin() + static_cast<long>(treeAt + treeSize));
        return record;
    };
    // A number that compares false with everything, so a check that looks for a lower bound above
    // the upper one would let it through.
    const uint32_t nan = 0x7FC00000u;
    struct SCase
    {
        const char* what;
        std::vector<uint8_t> record;
        bool loads; // by building the tree
    };
    // 0xBF800000 is -1.0, below both strips, and 0x4F000000 is about 2.1e9. A leaf keeps its part
    // from bit 21 upwards, one bit higher than a shape key: 2 << 21 names part 2 where there are
    // parts 0 and 1, and 1 << 21 | 3 names triangle 3 of a part with three. An escape of -18
    // leaves the 17 nodes, and 0x80000000 has no positive counterpart in 32 bits.
    const std::vector<SCase> cases = {
        {"another kit's bytes", patched(treeAt, {'M', 'O', 'P', 'P'}), true},
        {"another version", patched(treeAt + 4, word(2)), true},
        {"one node fewer", patched(treeAt + 8, word(nodes - 1)), false},
        {"more subtrees than the bytes", patched(treeAt + 12, word(be32(treeAt + 12) + 1)), false},
        {"bytes cut after the counts", withoutLastSubtree(), false},
        {"bounds not a number", patched(treeAt + 16, word(nan)), false},
        {"bounds below the mesh", patched(treeAt + 36, word(0xBF800000u)), false}, // max y -1
        {"quantization zero", patched(treeAt + 48, word(0)), false},
        {"quantization past the bounds", patched(treeAt + 52, word(0x4F000000u)), false},
        {"a leaf of a part the mesh lacks", patched(nodesAt + 16 * leaves[0] + 12, word(2u << 21)), false},
        {"a leaf past its part's triangles", patched(nodesAt + 16 * leaves[0] + 12, word(1u << 21 | 3u)), false},
        {"two leaves of one triangle",
         patched(nodesAt + 16 * leaves[1] + 12, word(static_cast<uint32_t>(value(leaves[0])))), false},
        {"an escape past the end", patched(nodesAt + 12, word(static_cast<uint32_t>(-18))), false},
        {"the lowest escape", patched(nodesAt + 12, word(0x80000000u)), false},
        {"an inner node over the wrong span",
         patched(nodesAt + 16 * inner[1] + 12, word(static_cast<uint32_t>(value(inner[1]) + 2))), false},
        {"a subtree past the nodes", patched(subtreesAt + 12, word(nodes)), false},
        {"a subtree of the wrong size", patched(subtreesAt + 16, word(be32(subtreesAt + 16) + 1)), false},
    };
    for (const SCase& c : cases)
    {
        Qorv::Tools::StreamWriter writer;
        writer.AddAsset(1, "COLLISIONMESH", c.record);
        writer.AddAsset(2, "COLLISIONMESH", valid);
        EXPECT_EQ(c.loads, LoadChunk(writer)) << c.what;
        ASSERT_NE(nullptr, FindList(2)) << c.what;
        EXPECT_TRUE(FindList(2)->GetObject(0)->GetHavokShape()->HasMeshTreeFromBytes()) << c.what;
        const CollisionObjectList* list = FindList(1);
        // An opaque tree gives a list and a damaged one gives none, so the flag decides both the
        // result of the load and whether asset 1 exists.
        EXPECT_EQ(c.loads, list != nullptr) << c.what;
        if (list)
        {
            EXPECT_FALSE(list->GetObject(0)->GetHavokShape()->HasMeshTreeFromBytes()) << c.what;
        }
        Qorv::AssetManager::Instance()->DestroyAll();
    }

    // Good bytes of another mesh, whose bounds do not cover this one.
    SCollisionObjectSource other;
    // The same triangle counts as in the good mesh, so the tree has the same size and place in
    // both records and can be copied across. Just the second strip moves, from y = 1 to y = 4.
    other.parts = {Strip(6, 0.0f), Strip(3, 4.0f)};
    std::vector<uint8_t> mixed = Writer::Mesh({other});
    ASSERT_EQ(valid.size(), mixed.size());
    std::copy(valid.begin() + static_cast<long>(treeAt), valid.begin() + static_cast<long>(treeAt + treeSize),
              mixed.begin() + static_cast<long>(treeAt));
    CollisionObjectList list;
    // Reading succeeds because the tree is held against its mesh later, when the shapes are
    // created. The chunk loads above go through both steps, so there the record itself failed.
    ASSERT_TRUE(ReadList(list, mixed));
    EXPECT_FALSE(list.CreateHavokShapes());
}

// Covers the three sources of a struck material: the triangle of a tree mesh, nothing for a plain
// mesh, and the body's default where the shape has no parts. The bodies stand ten units apart in
// z, so each ray meets one of them.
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
        // Dirt as the default differs from the Metal expected from triangle 1, so the first ray
        // can tell the triangle's material from the body's.
        bodies.back()->SetDefaultMaterial(CollisionMaterialManager::GetMaterial("Dirt"));
        ASSERT_TRUE(PhysicsManager::AddEntity(bodies.back()));
    }
    Qorv::Vector3 hit, normal;
    const CCollisionMaterial* material = nullptr;
    ASSERT_TRUE(ISect::DoRayISect(Qorv::Vector3(1.3f, 5, 0), Qorv::Vector3(1.3f, -5, 0), hit, normal, &material, 0));
    EXPECT_STREQ("Metal", material->GetName()); // triangle 1
    // material still points at Metal from the ray before, so null here means the call cleared it.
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
    // Gives up the references from Create before the manager shuts down; a body kept alive would
    // keep its shape and upset the count in TearDown.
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
    // desc is reused, so from here its shape is the box. The release further down therefore drops
    // the box's creation reference and not the shape that belongs to the list.
    desc.shape = Shape::CreateBox(Vec3{0.5f, 0.5f, 0.5f});
    desc.motion = Qorv::PhysicsKit::MotionKind::Dynamic;
    desc.mass = 1.0f;
    desc.position = Vec3{1.3f, 3.0f, -2.6f};
    Qorv::PhysicsKit::Body* box = Qorv::PhysicsKit::Body::Create(desc);
    desc.shape->RemoveReference();
    world->AddBody(floor);
    world->AddBody(box);
    // Five simulated seconds for a fall of 2.5 units, which leaves time for the box to settle.
    for (int i = 0; i < 150; ++i)
        world->Step(1.0f / 30.0f);
    const Vec3 rest = box->GetPosition();
    const Vec3 velocity = box->GetLinearVelocity();
    // The ground is flat at y = 0 and the box has a half height of 0.5, so its centre rests at
    // 0.5. Sideways it may drift by up to a quarter unit.
    EXPECT_NEAR(0.5f, rest.y, 0.02f);
    EXPECT_NEAR(1.3f, rest.x, 0.25f);
    EXPECT_NEAR(-2.6f, rest.z, 0.25f);
    // This is the square of the speed, so the limit allows a speed of about 0.01.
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
    // dx moves the mesh away from its origin. A box shape is centred on the origin, so an extent
    // centred at 5 needs a compound with a moved box inside, while 0.0005 is small enough to be
    // ignored.
    for (const SCase& c :
         {SCase{0.0f, Shape::Kind::Box}, SCase{0.0005f, Shape::Kind::Box}, SCase{5.0f, Shape::Kind::Compound}})
    {
        SCollisionObjectSource object;
        // The extent around dx is 1, 2 and 3 to each side. The third vertex is the midpoint of the
        // other two, so the triangle has no area; here just its bounds count.
        object.parts = {Part({c.dx - 1, -2, -3, c.dx + 1, 2, 3, c.dx, 0, 0}, {0, 1, 2}, {0})};
        CollisionObjectList list;
        ASSERT_TRUE(ReadList(list, Writer::Mesh({object})));
        ASSERT_TRUE(list.CreateHavokShapes());
        CollisionShape* wrapped = list.GetObject(0)->GetHavokShapeWrappedInBv();
        ASSERT_NE(nullptr, wrapped);
        // Each call hands out a reference of its own to the same shape, so there are two to drop:
        // one right after this line and one at the end of the loop.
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
        // The tolerance leaves room for the ignored offset: with dx = 0.0005 a centred box ends at
        // 1.0 where 1.0005 is expected.
        EXPECT_NEAR(c.dx + 1.0f, max.x, 1e-3f) << c.dx;
        wrapped->RemoveReference();
    }

    SCollisionObjectSource turning;
    turning.type = 0;
    turning.flags = 1;
    // The farthest vertex from the origin is (3, 4, 0), which gives the radius of 5 expected
    // below.
    turning.parts = {Part({3, 4, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2}, {0})};
    CollisionObjectList list;
    ASSERT_TRUE(ReadList(list, Writer::Mesh({turning})));
    // The maximal shape is made together with the others, so before CreateHavokShapes there is
    // none.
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
    // The box is the moved origin plus and minus the radius: 10 - 5 to 10 + 5 in x, -5 to 5 in y
    // and z. The 0.5 passed in does not widen it.
    maximal->getAabb(transform, 0.5f, box);
    EXPECT_EQ(Qorv::Vector3(5, -5, -5), box.mMin);
    EXPECT_EQ(Qorv::Vector3(15, 5, 5), box.mMax);

    SCollisionObjectSource empty;
    empty.parts = {Part({}, {}, {})};
    CollisionObjectList none;
    ASSERT_TRUE(ReadList(none, Writer::Mesh({empty})));
    ASSERT_TRUE(none.CreateHavokShapes());
    // A mesh without vertices reports -1, which sets it apart from one whose vertices all lie at
    // the origin, with a radius of 0.
    EXPECT_EQ(-1.0f, Qorv::MaximalAabbMeshShape(none.GetObject(0)->GetMesh()).GetRadius());
}

TEST_F(CollisionObjectTest, ParameterBlocksAttachByPointerAndAreDetachedByFlush)
{
    RegisterMaterials({"Dirt", "Metal"});
    // An int stands behind this pointer, so it may be stored and compared but must not be read
    // through.
    auto* block = reinterpret_cast<CCollisionMaterialParams*>(&mBlockStandIn);
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialByParams(block));
    // A material without a block holds a null pointer, so a plain comparison would match one of
    // those. Asking for null has to give no material.
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialByParams(nullptr));
    CollisionMaterialManager::GetMaterial("Metal")->SetParams(block);
    EXPECT_EQ(CollisionMaterialManager::GetMaterial("Metal"), CollisionMaterialManager::GetMaterialByParams(block));
    // Flush takes the blocks off but keeps the materials themselves, since Metal is still found by
    // name below.
    CollisionMaterialManager::Flush();
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterialByParams(block));
    EXPECT_EQ(nullptr, CollisionMaterialManager::GetMaterial("Metal")->GetParams());

    // The array lists keys from the outer shape inwards and ends at 0xFFFFFFFF, so the leaf is the
    // last key before it, 9. The fours behind the end mark must be ignored.
    const uint32_t path[8] = {7, 9, 0xFFFFFFFFu, 4, 4, 4, 4, 4};
    EXPECT_EQ(9u, HavokTools::GetLeafShapeKeyFromHierarchyArray(path));
    // Starting at the end mark gives an empty path, answered with the invalid key. Six entries are
    // left from here, so the search has to stop at the mark and not run on for eight.
    EXPECT_EQ(0xFFFFFFFFu, HavokTools::GetLeafShapeKeyFromHierarchyArray(path + 2));
    // A full array has no end mark; the search stops after eight entries and the last one is the
    // leaf.
    const uint32_t full[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(8u, HavokTools::GetLeafShapeKeyFromHierarchyArray(full));
}

} // namespace
