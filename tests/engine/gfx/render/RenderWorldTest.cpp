// Render-world files written by the data tools and read back: per-sector
// numbering, the streamer split, the draw list, damaged files (no world, no
// leaks) and the sector cull bits against a known camera.
#include "engine/gfx/render/RenderWorld.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderWorldFile.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/view/Camera.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/gfx/RenderWorldFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Qorv;
using namespace Qorv::Tools;

namespace {

// Worlds are reference counted, so the pointer gives up the reference from RenderWorldFile::Read
// instead of deleting. A failed read gives null, for which unique_ptr does not call this.
struct WorldRelease
{
    void operator()(RenderWorld* world) const { world->RemoveRef(); }
};
using WorldPtr = std::unique_ptr<RenderWorld, WorldRelease>;

// One sector: its own vertex buffer, texture, material, a triangle mesh with
// the given box and longest edge, one instance. textureBase is the number of
// textures (and materials) earlier sectors wrote: those keep one numbering
// over the file, while the sector's buffer and mesh are numbered from 1.
SSectorSource Sector(const std::string& name, uint32_t textureBase, const float box[6] = nullptr,
                     float longestEdge = 1.0f)
{
    // Minimum x, y, z followed by maximum x, y, z, the layout of a mesh record's box.
    static const float kUnitBox[6] = {0, 0, 0, 1, 1, 1};
    SSectorSource sector;
    sector.mName = name;
    SRenderObjectSource& o = sector.mObject;
    // A sector is written without a hierarchy of its own; after reading, its object uses the
    // world's.
    o.miHierarchy = 0;
    SVertexBufferSource vertices;
    vertices.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}};
    vertices.maVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    o.maVertexBuffers = {vertices};
    o.maTextures = {{"T" + std::to_string(textureBase), "Ground"}};
    SShaderDataSource material;
    material.muShaderId = LambertShader::kId;
    material.muTextureCount = 1;
    SLambertParams params;
    // The texture number continues over the file and counts from 1: with one texture per sector,
    // sector 2 passes a base of 2 and names texture 3, which is called "T2".
    params.mauTextures[0] = textureBase + 1;
    material.mProperties = LambertProperties(params);
    o.maShaderData = {material};
    SMeshSource mesh;
    // The number is 1 in whichever sector this is, because buffer numbering starts again with the
    // sector. The instance below likewise names mesh 1, but takes its material number from the
    // file-wide count.
    mesh.muVertexBuffer = 1;
    SDisplayListDraw draw;
    draw.maVertices = {{0}, {1}, {2}};
    mesh.maDisplayList = EncodeDisplayList({draw}, {2});
    mesh.mbBox = true;
    const float* b = box ? box : kUnitBox;
    std::copy(b, b + 6, mesh.mafBox);
    mesh.mfLongestEdge = longestEdge;
    o.maMeshes = {mesh};
    o.maInstances = {{1, 0, 0, textureBase + 1, name}};
    return sector;
}

// The sector index doubles as the texture base, which holds because Sector writes exactly one
// texture and one material. Sector 1 gets an empty name so that a world with two or more sectors
// also covers the nameless case.
SRenderWorldSource Sectors(unsigned int n)
{
    SRenderWorldSource world;
    for (unsigned int i = 0; i < n; ++i)
        world.maSectors.push_back(Sector(i == 1 ? "" : "S" + std::to_string(i), i));
    return world;
}

struct RenderWorldTest : testing::Test
{
    void SetUp() override
    {
        PropertyFactory::Init();
        CoreProperties::Init();
        GfxProperties::Init();
        if (!ShaderFactory::IsRegistered(LambertShader::kId))
            Shaders::Init(nullptr);
        if (!AnimFactory::IsInitialized())
            AnimFactory::Init(nullptr);
    }

    // The stream and its bytes end with this call, so the world must have taken what it needs from
    // them by then. A failed read comes back as an empty pointer.
    static WorldPtr Read(std::vector<uint8_t> bytes, Status* status = nullptr)
    {
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        return WorldPtr(RenderWorldFile::Read(stream, status));
    }
};

TEST_F(RenderWorldTest, SectorsNumberTheirMeshesAfreshAndShareTheFileWideTextures)
{
    Status status;
    WorldPtr world = Read(WriteRenderWorldFile(Sectors(3)), &status);
    ASSERT_TRUE(world);
    EXPECT_TRUE(status.Succeeded());
    ASSERT_EQ(3u, world->GetNumSectors());
    EXPECT_EQ(0u, world->GetNumStreamers());
    EXPECT_EQ(nullptr, world->GetSector(1)->mpName) << "a name of length 0 gives no name";
    EXPECT_STREQ("S2", world->GetSector(2)->mpName);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const RenderWorld::SectorEntry& sector = *world->GetSector(i);
        EXPECT_TRUE(sector.IsEnabled()) << "no streamers: every sector is drawn";
        ASSERT_EQ(1u, sector.mpObject->GetNumMeshInstances());
        const MeshInstance* instance = sector.mpObject->GetMeshInstance(0);
        EXPECT_EQ(sector.mpObject->GetHierarchy(), world->GetHierarchy()) << "sectors share the world's hierarchy";
        // Compares the bytes, not the values, so the sector's matrix has to be a plain copy of the
        // identity; even a negative zero would fail.
        EXPECT_EQ(0, std::memcmp(sector.mpObject->GetMatrix(), &Matrix4::IDENTITY, sizeof(Matrix4)));
        // Mesh 1 of every sector is that sector's own mesh; the material and
        // its texture continue the file's numbering.
        for (uint32_t j = 0; j < i; ++j)
            EXPECT_NE(instance->GetMesh(), world->GetSector(j)->mpObject->GetMeshInstance(0)->GetMesh());
        Texture* texture = instance->GetShaderData()->GetTextureForSelection(0);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ("T" + std::to_string(i), texture->GetName());
    }
    EXPECT_EQ(3u, world->GetNumMeshInstances());
    EXPECT_EQ(3u, world->GetDrawList().muCount);
    // The list is sized to the number of instances in the sectors, one for each of the three here,
    // with no room to spare.
    EXPECT_EQ(3u, world->GetDrawList().muCapacity);
    // Asks whether a later item sorts before its predecessor, which must be false. Equal
    // neighbours pass, so the order among ties is left open.
    for (uint32_t i = 1; i < world->GetDrawList().muCount; ++i)
        EXPECT_FALSE(
            RenderObject::MeshInstanceCompare(world->GetDrawList().mppItems[i], world->GetDrawList().mppItems[i - 1]))
            << "the draw list is sorted";
}

TEST_F(RenderWorldTest, StreamersTakeEverySectorFromTheirFirstOnAndDisableThem)
{
    DiscScratch disc;
    // The outer array holds three tables, and a table has one entry per streamed sector. The
    // length of the inner lists therefore decides how many sectors a streamer takes: two for A,
    // three for B.
    std::vector<uint32_t> two[3] = {{1, 2}, {3, 4}, {5, 6}};
    std::vector<uint32_t> three[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    disc.Write("Streams/A.str", WriteSectorStreamingFile(77, two));
    disc.Write("Streams/B.str", WriteSectorStreamingFile(78, three));
    // Comes after the writes, so that both streaming files are on the disc when the world reader
    // looks for them.
    disc.Mount();
    SRenderWorldSource source = Sectors(8);
    // The first sectors count from 0. A starts at 3 and takes sectors 3 and 4, B starts at 5 and
    // takes 5 to 7, and sectors 0 to 2 stay with the world. The backslash in B's path must lead to
    // the same file as a slash would.
    source.maStreamers = {{3, "Streams/A.str"}, {5, "Streams\\B.str"}};
    WorldPtr world = Read(WriteRenderWorldFile(source));
    ASSERT_TRUE(world);
    ASSERT_EQ(2u, world->GetNumStreamers());
    for (uint32_t i = 0; i < 8; ++i)
    {
        const bool enabled = i < 3;
        EXPECT_EQ(enabled, world->GetSector(i)->IsEnabled()) << i;
        EXPECT_EQ(enabled, (world->GetSector(i)->mpObject->GetStateBits() & RenderObject::kStateVisible) != 0) << i;
    }
    const SectorStreamer& first = *world->GetStreamer(0);
    const SectorStreamer& second = *world->GetStreamer(1);
    ASSERT_EQ(2u, first.GetNumSectors());
    ASSERT_EQ(3u, second.GetNumSectors());
    EXPECT_EQ(world->GetSector(3)->mpObject, first.GetSector(0)->mpObject);
    EXPECT_EQ(world->GetSector(4)->mpObject, first.GetSector(1)->mpObject);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(world->GetSector(5 + k)->mpObject, second.GetSector(k)->mpObject) << k;
    // Table 1 of B is {4, 5, 6}, and its entry for the streamer's sector 1 is 5.
    EXPECT_EQ(5u, second.GetSector(1)->mauTables[1]);
    ASSERT_EQ(1u, second.GetSector(2)->muMeshCount) << "the sector's meshes are recorded";
    EXPECT_EQ(world->GetSector(7)->mpObject->GetMeshInstance(0)->GetMesh(), second.GetSector(2)->mppMeshes[0]);

    // Disabled sectors keep their bits whatever the camera sees.
    Camera* camera = Camera::Create();
    camera->SetClipPlane(Camera::Near, 0.5f);
    camera->SetClipPlane(Camera::Far, 100.0f);
    // The camera stands in front of the unit box that these sectors share. Sectors 0 and 3 are
    // equally in view, so a difference in their visible bits can come just from sector 3 being
    // disabled.
    camera->SetPosition(Vector3(0.5f, 0.5f, -5.0f));
    camera->ComputeFrustum();
    world->CullSectors(camera);
    EXPECT_TRUE(world->GetSector(0)->mpObject->GetStateBits() & RenderObject::kStateVisible);
    EXPECT_FALSE(world->GetSector(3)->mpObject->GetStateBits() & RenderObject::kStateVisible);
    camera->RemoveRef();
}

TEST_F(RenderWorldTest, AStreamingFileMissingFromTheDiscLeavesItsStreamerEmpty)
{
    DiscScratch disc;
    SRenderWorldSource source = Sectors(2);
    source.maStreamers = {{1, "Streams/Missing.str"}};
    WorldPtr world = Read(WriteRenderWorldFile(source));
    ASSERT_TRUE(world);
    // A missing streaming file does not fail the world. The streamer table alone decides which
    // sectors are disabled, so sector 1 stays off even though its streamer has nothing to bring
    // in.
    EXPECT_EQ(0u, world->GetStreamer(0)->GetNumSectors());
    EXPECT_FALSE(world->GetStreamer(0)->IsOpen());
    EXPECT_TRUE(world->GetSector(0)->IsEnabled());
    EXPECT_FALSE(world->GetSector(1)->IsEnabled());
}

TEST_F(RenderWorldTest, DamagedFilesGiveNoWorld)
{
    struct SCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Four sectors unless told otherwise, so a first sector of 4 is the first index beyond them.
    auto withStreamers = [](std::vector<SStreamerSource> streamers, unsigned int sectors = 4) {
        SRenderWorldSource source = Sectors(sectors);
        source.maStreamers = std::move(streamers);
        return WriteRenderWorldFile(source);
    };
    // The first sectors run from 0 to 16 in increasing order, and the file gets 20 sectors, so the
    // number of streamers is the one thing wrong with it.
    std::vector<SStreamerSource> seventeen;
    for (uint32_t i = 0; i < 17; ++i)
        seventeen.push_back({i, "S.str"});
    std::vector<uint8_t> moreSectorsThanData = WriteRenderWorldFile(Sectors(2));
    // The count is a big-endian word at offsets 16 to 19. Changing its low byte from 2 to 3 asks
    // for one sector more than the data holds.
    moreSectorsThanData[19] = 3; // the sector count word
    std::vector<uint8_t> hugeCount = WriteRenderWorldFile(Sectors(1));
    // The same word's high byte: the count 1 becomes 0x7F000001.
    hugeCount[16] = 0x7F;
    // A path that is malformed or points outside the root fails the whole world, unlike a
    // well-formed path whose file is missing, which merely leaves its streamer empty. The explicit
    // length of 3 keeps the NUL inside the string, which would otherwise end at "a".
    const SCase cases[] = {
        {"versions 0 and 5", WriteRenderWorldFile(Sectors(1), 0, 5)},
        {"versions 1 and 6", WriteRenderWorldFile(Sectors(1), 1, 6)},
        {"a render-object file", WriteRenderObjectFile(Sector("x", 0).mObject)},
        {"more sectors than the data holds", moreSectorsThanData},
        {"a count far beyond any data", hugeCount},
        {"17 streamers", withStreamers(seventeen, 20)},
        {"first sectors not increasing", withStreamers({{2, "a.str"}, {2, "b.str"}})},
        {"first sector beyond the sectors", withStreamers({{4, "a.str"}})},
        {"an absolute path", withStreamers({{1, "/etc/passwd"}})},
        {"a backslash-absolute path", withStreamers({{1, "\\Streams\\a.str"}})},
        {"a device path", withStreamers({{1, "C:a.str"}})},
        {"a path that leaves the root", withStreamers({{1, "Streams/../../a.str"}})},
        {"a parent path", withStreamers({{1, ".."}})},
        {"a path with a NUL", withStreamers({{1, std::string("a\0b", 3)}})},
        {"a path longer than any on the disc", withStreamers({{1, std::string(300, 'a')}})},
    };
    for (const SCase& c : cases)
    {
        Status status;
        EXPECT_FALSE(Read(c.bytes, &status)) << c.what;
        EXPECT_EQ(0u, status.Code()) << c.what;
        // A file may fail after some sectors have been read, so the meshes made for them must have
        // left the loading list, or the next file's mesh numbers would start too high.
        EXPECT_EQ(0, Mesh::LoadingManager.GetCount()) << c.what;
    }
    // Every cut through the header and streamer table, then a sample of the sectors.
    const std::vector<uint8_t> whole = withStreamers({{1, "a.str"}}, 2);
    for (size_t size = 0; size < whole.size(); size += size < 48 ? 1 : 11)
        EXPECT_FALSE(Read(std::vector<uint8_t>(whole.begin(), whole.begin() + long(size)))) << size;
}

TEST_F(RenderWorldTest, CullSectorsSetsTheVisibilityAndGuardBandBits)
{
    // Camera at the origin looking down +z, 90 degrees wide, near 1, far
    // 1000, a 640-pixel viewport: the guard band is 6.4 times as wide.
    struct SCase
    {
        const char* what;
        float box[6];
        float edge;
        uint8_t bits;
    };
    // At z = 10 the view reaches x = 10 and the guard band x = 64. The box ending at 20 therefore
    // leaves the view but stays inside the band, and the one ending at 100 leaves both. 0x40 marks
    // a box wholly in view, 0x20 one inside the band, and 0x10 is added beyond the band when the
    // longest edge is large.
    const SCase cases[] = {
        {"inside", {-1, -1, 10, 1, 1, 12}, 1.0f, 0x80 | 0x40 | 0x20},
        {"crossing, inside the guard band", {5, -1, 10, 20, 1, 12}, 1.0f, 0x80 | 0x20},
        {"behind the camera", {-1, -1, -20, 1, 1, -10}, 1.0f, 0},
        {"crossing the guard band, short edges", {0, -1, 10, 100, 1, 12}, 1.0f, 0x80},
        {"crossing the guard band, long edges", {0, -1, 10, 100, 1, 12}, 100.0f, 0x80 | 0x10},
    };
    SRenderWorldSource source;
    // The case index is the texture base as well, which keeps the material numbers in step with
    // the sectors. Without streamers the sectors are enabled, so culling reaches them.
    for (uint32_t i = 0; i < std::size(cases); ++i)
        source.maSectors.push_back(Sector(cases[i].what, i, cases[i].box, cases[i].edge));
    WorldPtr world = Read(WriteRenderWorldFile(source));
    ASSERT_TRUE(world);
    Camera* camera = Camera::Create();
    camera->SetHorizFov(1.5707964f);
    camera->SetAspectRatio(4.0f / 3.0f);
    camera->SetClipPlane(Camera::Near, 1.0f);
    camera->SetClipPlane(Camera::Far, 1000.0f);
    camera->SetViewport(Vector4(0, 0, 640, 480));
    // Must follow the settings above, since the culling planes are worked out from the field of
    // view, aspect ratio, clip planes and viewport.
    camera->ComputeFrustum();
    for (int pass = 0; pass < 2; ++pass) // the second pass must not keep stale bits
    {
        world->CullSectors(camera);
        for (uint32_t i = 0; i < std::size(cases); ++i)
        {
            const RenderObject& object = *world->GetSector(i)->mpObject;
            // The mask keeps the four bits that culling decides; the lower state bits are not part
            // of this check.
            EXPECT_EQ(cases[i].bits, object.GetStateBits() & 0xF0) << cases[i].what;
            EXPECT_EQ(cases[i].edge, object.GetLongestEdge());
        }
    }
    EXPECT_EQ(10.0f, world->GetSector(0)->mpObject->GetBox().mMin.z) << "the sector box is its meshes' box";
    camera->RemoveRef();
}

} // namespace
