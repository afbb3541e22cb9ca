// Collision records from their JSON sources: generated grids and boxes face
// the right way and carry the materials named for them, and the disc builder
// resolves mesh materials against the stream's own materials record.
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Vector3.h"
#include "platform/physics/MeshTree.h"
#include "tools/lib/collision/CollisionWriter.h"
#include "tools/lib/disc/DiscBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <array>

using namespace Qorv::Tools;

namespace {

// A name's place is its material number: "Dirt" is 2 and "Metal" is 3, as the tests expect.
const std::vector<std::string> kNames = {"Inv_Boundary", "Invisible", "Dirt", "Metal"};

struct STriangle
{
    std::array<float, 3> centroid;
    std::array<float, 3> normal; // not normalised
    uint8_t material;
};

// The normal is (b - a) x (c - a), so its direction follows the order of the triangle's vertices.
// The tests look only at which side it points to.
std::vector<STriangle> Triangles(const Qorv::CollisionMeshPart& part)
{
    std::vector<STriangle> out;
    for (int t = 0; t < static_cast<int>(part.GetTriangleCount()); ++t)
    {
        Qorv::Vector3 a, b, c;
        part.GetVertex(part.GetTriangle(t)[0], a);
        part.GetVertex(part.GetTriangle(t)[1], b);
        part.GetVertex(part.GetTriangle(t)[2], c);
        const Qorv::Vector3 u = b - a, v = c - a;
        out.push_back({{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3},
                       {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x},
                       part.GetMaterials()[t]});
    }
    return out;
}

// The material table is shared by the whole class CollisionMesh and is handed over from a member
// of the fixture, so TearDown withdraws it before the fixture is destroyed.
class CollisionSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { Qorv::CollisionMesh::SetMaterialTable(mTable, 4, 1); }
    void TearDown() override { Qorv::CollisionMesh::SetMaterialTable(nullptr, 0, 0); }

    // record is a copy that ends with this call, while the tests go on using the list, so they
    // count on the list keeping nothing that points into these bytes.
    static bool Read(Qorv::CollisionObjectList& list, std::vector<uint8_t> record)
    {
        Qorv::MemSerialData data;
        data.Open(record.data(), static_cast<unsigned int>(record.size()), nullptr);
        return list.Read(data, static_cast<unsigned int>(record.size()));
    }

    uint8_t mTable[4] = {};
};

} // namespace

// The first object names no type and reads back as a mopp; the second asks for a mesh. Materials
// are given by name, by number and as a list with one entry per triangle, and come out as numbers
// in each form.
TEST_F(CollisionSourceTest, GridsAndBoxesFaceOutwardWithTheirNamedMaterials)
{
    const char* source = R"({ "objects": [
      { "parts": [ { "grid": { "centre": [0, 0, 0], "size": [40, 40], "cells": [20, 20], "material": "Dirt",
                               "regions": [ { "min": [5, -8], "max": [9, -4], "material": "Metal" } ] } } ] },
      { "type": "mesh", "maximalAabb": true,
        "parts": [ { "box": { "centre": [1, 2, 3], "halfExtents": [0.5, 1, 2], "material": 1 } },
                   { "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [[0, 1, 2]], "materials": ["Metal"] } ] }
    ] })";
    std::vector<uint8_t> record;
    std::string error;
    ASSERT_TRUE(CollisionWriter::MeshFromJson(source, kNames, record, error)) << error;
    Qorv::CollisionObjectList list;
    ASSERT_TRUE(Read(list, record));
    ASSERT_EQ(2u, list.GetCount());
    EXPECT_EQ(Qorv::CollisionObject::kTypeMopp, list.GetObject(0)->GetType());
    EXPECT_EQ(Qorv::CollisionObject::kTypeMesh, list.GetObject(1)->GetType());
    EXPECT_TRUE(list.GetObject(1)->IsMaximalAabb());

    const Qorv::CollisionMeshPart& grid = *list.GetObject(0)->GetMesh().GetPart(0);
    // 20 cells a side need 21 lines of vertices.
    EXPECT_EQ(21u * 21u, grid.GetVertexCount());
    int metal = 0;
    for (const STriangle& t : Triangles(grid))
    {
        EXPECT_GT(t.normal[1], 0.0f);
        // Cells are 40 / 20 = 2 units wide, so the plate's x range cuts through two of them. A
        // cell's two triangles have centroids at one and two thirds of its width: from 4 to 6 only
        // the one at 5.33 counts, from 6 to 8 both, from 8 to 10 only the one at 8.67. That is 4
        // in each of two rows along z, 8 in all.
        const bool inPlate = t.centroid[0] > 5 && t.centroid[0] < 9 && t.centroid[2] > -8 && t.centroid[2] < -4;
        EXPECT_EQ(inPlate ? 3 : 2, t.material) << t.centroid[0] << ", " << t.centroid[2];
        metal += t.material == 3;
    }
    EXPECT_EQ(2 * 2 * 2, metal); // a 4 x 4 plate over 2-unit cells

    const Qorv::CollisionMeshPart& box = *list.GetObject(1)->GetMesh().GetPart(0);
    ASSERT_EQ(12u, box.GetTriangleCount());
    for (const STriangle& t : Triangles(box))
    {
        // The normal's dot product with the line from the box's centre to the triangle: positive
        // when the face is wound to look outward.
        const float out =
            t.normal[0] * (t.centroid[0] - 1) + t.normal[1] * (t.centroid[1] - 2) + t.normal[2] * (t.centroid[2] - 3);
        EXPECT_GT(out, 0.0f);
        EXPECT_EQ(1, t.material);
    }
    EXPECT_EQ(3, list.GetObject(1)->GetMesh().GetPart(1)->GetMaterials()[0]);
}

// The stream built from JSON must match, byte for byte, one put together by hand. "Metal" is 1
// there, its place in the stream's own names, not 3 as in kNames.
TEST_F(CollisionSourceTest, TheDiscBuilderResolvesMaterialsOfTheStreamAndRefusesBadSources)
{
    const char* good = R"({ "assets": [
      { "id": 1, "type": "COLLISIONMATERIALS", "names": ["Dirt", "Metal"] },
      { "id": 2, "type": "COLLISIONMESH", "objects": [ { "parts": [ { "box": {
          "centre": [0, 0, 0], "halfExtents": [1, 1, 1], "material": "Metal" } } ] } ] } ] })";
    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE(DiscBuilder::BuildStream(good, ".", built, error)) << error;
    StreamWriter writer;
    writer.AddAsset(1, "COLLISIONMATERIALS", CollisionWriter::Materials({"Dirt", "Metal"}));
    const float centre[3] = {0, 0, 0}, half[3] = {1, 1, 1};
    SCollisionObjectSource box;
    box.parts = {CollisionWriter::Box(centre, half, 1)};
    writer.AddAsset(2, "COLLISIONMESH", CollisionWriter::Mesh({box}));
    EXPECT_EQ(writer.Build(), built);

    struct SCase
    {
        const char* source;
        const char* message;
    };
    // In order: a name with no materials record to look it up in, a name of 32 characters, a
    // triangle using vertex 1 where only vertex 0 exists, and an object type that is neither of
    // the two.
    const SCase cases[] = {
        {R"({ "assets": [ { "id": 2, "type": "COLLISIONMESH", "objects": [ { "parts": [ { "box": {
             "centre": [0, 0, 0], "halfExtents": [1, 1, 1], "material": "Metal" } } ] } ] } ] })",
         "no collision material \"Metal\""},
        {R"({ "assets": [ { "id": 1, "type": "COLLISIONMATERIALS",
             "names": ["A_name_of_thirty_two_characters_"] } ] })",
         "1 to 31 characters"},
        {R"({ "assets": [ { "id": 2, "type": "COLLISIONMESH", "objects": [ { "parts": [
             { "vertices": [[0, 0, 0]], "triangles": [[0, 0, 1]], "material": 0 } ] } ] } ] })",
         "names vertex 1"},
        {R"({ "assets": [ { "id": 2, "type": "COLLISIONMESH", "objects": [ { "type": "hull", "parts": [] } ] } ] })",
         "\"mopp\" or \"mesh\""},
    };
    for (const SCase& c : cases)
    {
        EXPECT_FALSE(DiscBuilder::BuildStream(c.source, ".", built, error)) << c.message;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}

// A "mopp" object without tree bytes gets the kit's tree, big-endian like the
// rest of the file; bytes given are written as given, and meshes the kit
// takes no tree for from bytes get none.
TEST_F(CollisionSourceTest, MoppObjectsCarryTheKitsTreeUnlessTheSourceGivesBytes)
{
    // By index: 0 leaves the tree to the writer, 1 brings its own bytes, 2 is a mesh, 3 has no
    // triangles, and 4 has a coordinate of 1e19.
    const char* source = R"({ "objects": [
      { "parts": [ { "grid": { "centre": [0, 0, 0], "size": [4, 4], "cells": [2, 2], "material": 0 } },
                   { "box": { "centre": [0, 1, 0], "halfExtents": [1, 1, 1], "material": 1 } } ] },
      { "moppOffset": [1, 2, 3, 4], "moppBytes": "0a0B0c",
        "parts": [ { "box": { "centre": [0, 1, 0], "halfExtents": [1, 1, 1], "material": 1 } } ] },
      { "type": "mesh", "parts": [ { "box": { "centre": [0, 1, 0], "halfExtents": [1, 1, 1], "material": 1 } } ] },
      { "parts": [ { "vertices": [], "triangles": [], "materials": [] } ] },
      { "parts": [ { "vertices": [[0, 0, 0], [1, 0, 0], [0, 1e19, 0]], "triangles": [[0, 1, 2]], "material": "Dirt" } ] }
    ] })";
    std::vector<uint8_t> record;
    std::string error;
    ASSERT_TRUE(CollisionWriter::MeshFromJson(source, kNames, record, error)) << error;
    Qorv::CollisionObjectList list;
    ASSERT_TRUE(Read(list, record));
    ASSERT_EQ(5u, list.GetCount());
    // The cast is unchecked and holds for mopp objects only, so index 2, the mesh, must not go
    // through it.
    auto code = [&](uint32_t i) { return static_cast<const Qorv::MoppObject*>(list.GetObject(i))->GetMoppCode(); };

    // 8 + 12 triangles: 39 nodes of 16 bytes and one subtree of 32 after the 64-byte header.
    ASSERT_EQ(64u + 39u * 16u + 32u, code(0)->muSize);
    // 20 triangles, one to a leaf, make a binary tree of 2 * 20 - 1 = 39 nodes. The buffer of 64 +
    // 624 + 32 = 720 bytes is used again below for the 3 bytes of object 1.
    std::vector<uint8_t> tree(code(0)->muSize);
    code(0)->mpTree->CopyFileBytes(tree.data());
    // After the four letters come big-endian words, among them the 39 nodes and the one subtree.
    EXPECT_EQ((std::vector<uint8_t>{'Q', 'B', 'V', 'H', 0, 0, 0, 1, 0, 0, 0, 39, 0, 0, 0, 1}),
              std::vector<uint8_t>(tree.begin(), tree.begin() + 16));
    // The last word of the first node, at 64 + 12 = 76, is -39 in two's complement: 0xD9 is 256 -
    // 39 = 217.
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xD9}),
              std::vector<uint8_t>(tree.begin() + 76, tree.begin() + 80))
        << "the root spans all 39 nodes";
    EXPECT_TRUE(code(0)->mpTree->IsKitTree());

    // Two hex digits of either case make a byte, so "0a0B0c" is 3 bytes, with no header or padding
    // added.
    ASSERT_EQ(3u, code(1)->muSize);
    code(1)->mpTree->CopyFileBytes(tree.data());
    EXPECT_EQ((std::vector<uint8_t>{0x0A, 0x0B, 0x0C}), std::vector<uint8_t>(tree.begin(), tree.begin() + 3));
    EXPECT_EQ(4.0f, code(1)->mafOffset[3]);
    EXPECT_EQ(Qorv::CollisionObject::kTypeMesh, list.GetObject(2)->GetType());
    // This object and the next still read back as mopp objects, only with no tree bytes.
    EXPECT_EQ(0u, code(3)->muSize); // no triangles
    EXPECT_EQ(0u, code(4)->muSize); // a coordinate past the kit's limit
}
