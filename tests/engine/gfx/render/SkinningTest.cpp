/*
 * Checks that skinned meshes read from a written record come out posed as expected, both by
 * skinning a mesh directly and through the queue that skins later into arena memory. A test fills
 * the pose palette, builds a skin source, has the fixture write and read it back, then compares
 * output floats. The direct route copies the palette into the mesh's static bone array itself,
 * while the queued route leaves that to a callback. Palette, queue and arena are static, so the
 * fixture resets the pose before each test, then drains the queue and frees the arena after it.
 */
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/render/DeferredSkinning.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/SkinData.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Qorv;
using Tools::SMeshSource;
using Tools::SSkinVertex;

// The palette tests pose meshes with; the deferred pass copies it in.
Matrix4 gPose[Mesh::kMaxBones];

// Called back while the queue is processed, not when a request is made, so a pose set after
// AddDeferredSkin still counts. The instance is ignored: whichever one is being skinned gets the
// same palette.
void SetPose(MeshInstance*)
{
    std::memcpy(Mesh::sgBoneMatrixArray, gPose, sizeof(gPose));
}

// The offset goes into m[12] to m[14], the place for row vectors, so a vertex at the origin comes
// out at exactly (x, y, z) and a test can read the bone used straight off the output.
Matrix4 SkinTranslation(float x, float y, float z)
{
    Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// A mesh instance of the test's lifetime.
struct OwnedInstance
{
    // Create gives one reference, which the destructor hands back. Declared inside a test body,
    // the instance goes before TearDown releases the mesh it was set to.
    explicit OwnedInstance(Mesh* mesh) : p(MeshInstance::Create()) { p->SetMesh(mesh); }
    ~OwnedInstance() { p->RemoveRef(); }
    // A copy would hand the same single reference back twice.
    OwnedInstance(const OwnedInstance&) = delete;
    OwnedInstance& operator=(const OwnedInstance&) = delete;
    MeshInstance* p;
};

struct SkinningTest : testing::Test
{
    void SetUp() override
    {
        GfxFileUtil::CreateLoadingManagers();
        for (Matrix4& m : gPose)
            m = SkinTranslation(0, 0, 0);
        WiiDeferredSkinningManager::SetSetupMatrices(&SetPose);
    }
    void TearDown() override
    {
        // Requests a test left waiting are worked off first, while the pose callback, the arena
        // they write to and the meshes they read still exist. Each of those goes only afterwards.
        WiiDeferredSkinningManager::ProcessDeferredSkinning();
        WiiDeferredSkinningManager::SetSetupMatrices(nullptr);
        WiiDmaResourceManager::FreeArena();
        for (Mesh* mesh : mMeshes)
            mesh->RemoveRef();
        GfxFileUtil::DestroyLoadingManagers();
    }

    // A skinned mesh read from its record, or null when the record fails.
    Mesh* ReadSkinned(const Tools::SSkinSource& skin, uint32_t bones, size_t truncate = 0)
    {
        SMeshSource source;
        source.muFlags = Mesh::kFlagSkinned;
        // The number of matrices is the mesh's bone count, the limit that the bone indices in the
        // runs are held against. Their values stay identity, since the poses come from gPose.
        source.maBoneMatrices.assign(bones, Tools::IdentityMatrix());
        source.mSkin = skin;
        Tools::BigEndianWriter out;
        Tools::WriteMeshRecord(out, source);
        std::vector<uint8_t> bytes = out.Data();
        // Cuts bytes off the end of the record to imitate a short file. The count must not exceed
        // the record's size, or the unsigned subtraction wraps to a huge length.
        bytes.resize(bytes.size() - truncate);
        MemSerialData stream;
        // The stream is opened on the local byte vector, which therefore has to stay in place
        // until Close.
        EXPECT_TRUE(stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr));
        Mesh* mesh = Mesh::Create();
        const bool read = mesh->Read(&stream, nullptr);
        stream.Close(nullptr);
        if (!read)
        {
            // A failed read still leaves a created mesh, so its reference is dropped here and the
            // caller only sees null.
            mesh->RemoveRef();
            return nullptr;
        }
        // The fixture keeps the reference until TearDown; callers use the pointer without
        // releasing it.
        mMeshes.push_back(mesh);
        return mesh;
    }

    // Skins at once, without queue or arena. The buffer has eight floats more than the output, all
    // preset to -7, so a caller can tell whether anything was written behind the end: 500 vertices
    // of 12 bytes give 1500 floats, and out[1500] must still be -7.
    static std::vector<float> Skin(const Mesh* mesh)
    {
        std::vector<float> out(mesh->GetSkinOutputBytes() / 4 + 8, -7.0f);
        std::memcpy(Mesh::sgBoneMatrixArray, gPose, sizeof(gPose));
        float* pipe = out.data();
        // DoSkin moves the pointer it is given, so both the returned byte count and the distance
        // travelled have to agree with the announced output size.
        EXPECT_EQ(mesh->DoSkin(pipe), mesh->GetSkinOutputBytes());
        EXPECT_EQ(pipe, out.data() + mesh->GetSkinOutputBytes() / 4);
        return out;
    }

    std::vector<Mesh*> mMeshes;
};

// The expected counts are what fits whole into 4096 bytes. A position takes 12 bytes, a normal 12
// more, and weights 4 each except that a single weight is not stored: two weights with normals
// take 32 bytes, giving 128, and one weight without normals takes 12, giving 341 with 4 bytes left
// over.
TEST(SkinDataTest, VerticesPerBlockFollowTheRecordSize)
{
    struct
    {
        uint32_t muWeights;
        bool mbNormals;
        uint32_t muExpected;
    } cases[] = {{1, false, 341}, {1, true, 170}, {2, true, 128}, {4, true, 102}, {2, false, 204}};
    for (const auto& c : cases)
        EXPECT_EQ(WiiSkinData::VerticesPerBlock(c.muWeights, c.mbNormals), c.muExpected)
            << c.muWeights << " weights, normals " << c.mbNormals;
}

TEST_F(SkinningTest, RunsCarryAcrossBlocksAndSlotsEndingTogetherTakePairsInSlotOrder)
{
    // 342 vertices: the second run starts in block 0 and carries into block 1.
    std::vector<SSkinVertex> vertices(342);
    // Bone 0 covers 300 vertices and bone 1 the other 42. Block 0 holds 341 vertices, so 41 of the
    // second run lie in it and the last one, vertex 341, is alone in block 1.
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i].mauBones[0] = i < 300 ? 0 : 1;
    Mesh* one = ReadSkinned(Tools::BuildSkinSource(vertices, 1, false), 2);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->GetSkinData()->GetBlockCount(), 2u);
    gPose[1] = SkinTranslation(0, 10, 0);
    std::vector<float> out = Skin(one);
    EXPECT_EQ(out[299 * 3 + 1], 0.0f);
    EXPECT_EQ(out[340 * 3 + 1], 10.0f);
    EXPECT_EQ(out[341 * 3 + 1], 10.0f) << "the run keeps its bone into the next block";

    // Two weights whose runs both end after vertex 4: slot 0 takes the next
    // pair (bone 2), slot 1 the one after (bone 3).
    std::vector<SSkinVertex> pair(8);
    for (size_t i = 0; i < pair.size(); ++i)
    {
        pair[i].mauBones[0] = i < 5 ? 0 : 2;
        pair[i].mauBones[1] = i < 5 ? 1 : 3;
        pair[i].mafWeights[0] = 0.25f;
        pair[i].mafWeights[1] = 0.5f; // not renormalised
    }
    // The runs come out as bone and count in the order the slots use them up: (0, 5), (1, 5), (2,
    // 3), (3, 3). Swapping the last two would give each slot the other's bone from vertex 5 on.
    Tools::SSkinSource source = Tools::BuildSkinSource(pair, 2, false);
    ASSERT_EQ(source.maRuns.size(), 4u);
    EXPECT_EQ(source.maRuns[2].first, 2u);
    EXPECT_EQ(source.maRuns[3].first, 3u);
    Mesh* two = ReadSkinned(source, 4);
    ASSERT_NE(two, nullptr);
    gPose[2] = SkinTranslation(4, 0, 0);
    gPose[3] = SkinTranslation(0, 0, 8);
    out = Skin(two);
    // Bone 1 still has its offset of 10 from the first half of the test, so vertex 4 lands at y =
    // 5. The weights add up to 0.75; scaling them up to 1 would give 6.67 instead.
    EXPECT_FLOAT_EQ(out[4 * 3 + 1], 0.25f * 0 + 0.5f * 10);
    EXPECT_FLOAT_EQ(out[5 * 3 + 0], 0.25f * 4);
    EXPECT_FLOAT_EQ(out[5 * 3 + 2], 0.5f * 8);
}

TEST_F(SkinningTest, EveryRoutineMatchesAPlainDoublePrecisionLoop)
{
    // The fixed seed starts the same sequence on each run, so a failing vertex can be found again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (Matrix4& m : gPose)
    {
        for (float& value : m.m)
            value = unit(random);
        // The matrices stay affine: these four elements are not used by the reference loop, which
        // reads only the 3x3 part and the offset.
        m.m[3] = m.m[7] = m.m[11] = 0.0f;
        m.m[15] = 1.0f;
    }
    struct
    {
        uint32_t muWeights;
        bool mbNormals;
        Mesh::SkinRoutine meRoutine;
    } cases[] = {{1, false, Mesh::kSkinOneWeight},
                 {3, false, Mesh::kSkinGeneral},
                 {1, true, Mesh::kSkinWithNormalsOneWeight},
                 {2, true, Mesh::kSkinWithNormalsTwoWeights},
                 {4, true, Mesh::kSkinWithNormals}};
    for (const auto& c : cases)
    {
        // 500 vertices over several blocks, bones changing every few vertices
        // at different places in each slot.
        std::vector<SSkinVertex> vertices(500);
        for (size_t i = 0; i < vertices.size(); ++i)
            for (uint32_t k = 0; k < 4; ++k)
            {
                SSkinVertex& v = vertices[i];
                // Slot k changes bone every 11 + 4k vertices, that is 11, 15, 19 and 23, so the
                // runs of different slots mostly end at different vertices and each slot has to
                // count its own.
                v.mauBones[k] = static_cast<uint16_t>((i / (11 + 4 * k) + k) % 6);
                v.mafWeights[k] = 0.1f + 0.2f * (unit(random) + 1.0f);
                v.mafPosition[k % 3] = 5.0f * unit(random);
                v.mafNormal[k % 3] = unit(random);
            }
        Mesh* mesh = ReadSkinned(Tools::BuildSkinSource(vertices, c.muWeights, c.mbNormals), 6);
        ASSERT_NE(mesh, nullptr) << c.muWeights;
        EXPECT_EQ(mesh->GetSkinRoutine(), c.meRoutine);
        const std::vector<float> out = Skin(mesh);
        const uint32_t stride = c.mbNormals ? 6 : 3;
        EXPECT_EQ(out[500 * stride], -7.0f) << "nothing written past the output";
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            const SSkinVertex& v = vertices[i];
            double p[3] = {}, n[3] = {};
            for (uint32_t k = 0; k < c.muWeights; ++k)
            {
                const float* m = gPose[v.mauBones[k]].m;
                // With one weight the bone applies in full, although the source vertex carries a
                // random weight between 0.1 and 0.5.
                const double w = c.muWeights == 1 ? 1.0 : v.mafWeights[k];
                for (int j = 0; j < 3; ++j)
                {
                    p[j] += w * (double(v.mafPosition[0]) * m[j] + double(v.mafPosition[1]) * m[4 + j] +
                                 double(v.mafPosition[2]) * m[8 + j] + m[12 + j]);
                    n[j] += w * (double(v.mafNormal[0]) * m[j] + double(v.mafNormal[1]) * m[4 + j] +
                                 double(v.mafNormal[2]) * m[8 + j]);
                }
            }
            // The blended normal is brought to unit length only after all bones are summed, and
            // the position is not divided by the sum of the weights.
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int j = 0; j < 3; ++j)
            {
                ASSERT_NEAR(out[i * stride + j], p[j], 1e-4) << c.muWeights << " weights, vertex " << i;
                if (c.mbNormals)
                {
                    ASSERT_NEAR(out[i * stride + 3 + j], n[j] / length, 1e-5) << c.muWeights << " weights, " << i;
                }
            }
        }
    }
}

TEST_F(SkinningTest, SkinPartsBeyondTheirDataFail)
{
    std::vector<SSkinVertex> vertices(10);
    const Tools::SSkinSource good = Tools::BuildSkinSource(vertices, 2, true);
    // The unchanged source has to load with one bone, otherwise the failures below would prove
    // nothing about the single change made to each copy.
    ASSERT_NE(ReadSkinned(good, 1), nullptr);

    Tools::SSkinSource shortRuns = good;
    // Slot 1 now covers 9 of the 10 vertices.
    shortRuns.maRuns.back().second = 9;
    Tools::SSkinSource missingPair = good;
    missingPair.maRuns.pop_back();
    Tools::SSkinSource emptyRun = good;
    emptyRun.maRuns.insert(emptyRun.maRuns.begin(), {0, 0});
    Tools::SSkinSource badBone = good;
    // With a single bone in the mesh only index 0 is valid, so 1 is the smallest index out of
    // range.
    badBone.maRuns[1].first = 1;
    Tools::SSkinSource fiveWeights = good;
    fiveWeights.muWeights = 5;
    Tools::SSkinSource nanPosition = good;
    // Within a vertex the position is at 0 to 2, the normal at 3 to 5 and the weights follow, so
    // the three bad values here hit one part each.
    nanPosition.maVertices[9][1] = std::nanf("");
    Tools::SSkinSource infiniteNormal = good;
    infiniteNormal.maVertices[3][4] = INFINITY;
    Tools::SSkinSource nanWeight = good;
    nanWeight.maVertices[0].back() = std::nanf("");
    struct
    {
        const char* mpWhat;
        Tools::SSkinSource mSkin;
        size_t muTruncate;
    } cases[] = {{"runs ending before the vertices", shortRuns, 0},
                 {"a slot without its pair", missingPair, 0},
                 {"an empty run", emptyRun, 0},
                 {"bone beyond the mesh's bones", badBone, 0},
                 {"five weights", fiveWeights, 0},
                 {"a position not a number", nanPosition, 0},
                 {"an infinite normal", infiniteNormal, 0},
                 {"a weight not a number", nanWeight, 0},
                 {"blocks cut short", good, 4096 + 4}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadSkinned(c.mSkin, 1, c.muTruncate), nullptr) << c.mpWhat;
}

TEST_F(SkinningTest, QueueHandsOutPaddedArenaSlicesAndRefusesThe129thRequest)
{
    ASSERT_TRUE(WiiDmaResourceManager::AllocArena(2 * 64 * 1024));
    std::vector<SSkinVertex> vertices(3); // 36 bytes of output
    Mesh* mesh = ReadSkinned(Tools::BuildSkinSource(vertices, 1, false), 1);
    ASSERT_NE(mesh, nullptr);
    gPose[0] = SkinTranslation(1, 2, 3);

    std::vector<std::unique_ptr<OwnedInstance>> instances;
    // The bound is inclusive: one instance more than the queue has entries, kept for the request
    // that must be refused.
    for (uint32_t i = 0; i <= WiiDeferredSkinningManager::kMaxEntries; ++i)
        instances.push_back(std::make_unique<OwnedInstance>(mesh));
    std::vector<float*> outputs;
    for (uint32_t i = 0; i < WiiDeferredSkinningManager::kMaxEntries; ++i)
    {
        outputs.push_back(WiiDeferredSkinningManager::AddDeferredSkin(instances[i]->p, mesh->GetSkinOutputBytes()));
        ASSERT_NE(outputs.back(), nullptr) << i;
        // Fills the whole 64-byte slice with a pattern, so that the zeros expected in the padding
        // must have been written by the skinning.
        std::memset(outputs.back(), 0xFF, 64);
    }
    // The 128 slices of 64 bytes use only 8192 bytes of the arena, so it is the entry limit and
    // not a lack of space that refuses this one.
    EXPECT_EQ(WiiDeferredSkinningManager::AddDeferredSkin(instances.back()->p, 36), nullptr);
    EXPECT_EQ(WiiDeferredSkinningManager::GetOutputBufferStart(), outputs[0]);
    // 36 bytes round up to 64, which is 16 floats.
    EXPECT_EQ(outputs[1], outputs[0] + 16) << "slices are 32-byte multiples";
    EXPECT_TRUE(instances[0]->p->GetFlags() & WiiDeferredSkinningManager::kFlagSkinningPending);

    WiiDeferredSkinningManager::ProcessDeferredSkinning();
    EXPECT_EQ(WiiDeferredSkinningManager::GetNumEntries(), 0u);
    EXPECT_FALSE(instances[0]->p->GetFlags() & WiiDeferredSkinningManager::kFlagSkinningPending);
    for (float* out : {outputs[0], outputs[127]})
    {
        EXPECT_EQ(out[0], 1.0f);
        EXPECT_EQ(out[8], 3.0f);
        for (int i = 9; i < 16; ++i)
            EXPECT_EQ(out[i], 0.0f) << "28 bytes of zero floats after 36 bytes of output";
    }
    EXPECT_EQ(outputs[0][16], 1.0f) << "the next slice";
}

TEST_F(SkinningTest, OutputReadThisFrameIsLeftAloneWhileTheNextFrameSkins)
{
    ASSERT_TRUE(WiiDmaResourceManager::AllocArena(2 * 4096));
    std::vector<SSkinVertex> vertices(4);
    Mesh* mesh = ReadSkinned(Tools::BuildSkinSource(vertices, 1, true), 1);
    ASSERT_NE(mesh, nullptr);
    OwnedInstance instance(mesh);

    gPose[0] = SkinTranslation(5, 0, 0);
    float* shown = WiiDeferredSkinningManager::AddDeferredSkin(instance.p, mesh->GetSkinOutputBytes());
    ASSERT_NE(shown, nullptr);
    WiiDeferredSkinningManager::ProcessDeferredSkinning();
    // Four vertices with normals give 96 bytes, or 24 floats, copied now to compare after the
    // second frame is skinned.
    const std::vector<float> before(shown, shown + 24);

    // The GPU draws from the first half while the next frame is skinned.
    WiiDmaResourceManager::OnBufferSwap();
    gPose[0] = SkinTranslation(9, 0, 0);
    float* next = WiiDeferredSkinningManager::AddDeferredSkin(instance.p, mesh->GetSkinOutputBytes());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, shown);
    WiiDeferredSkinningManager::ProcessDeferredSkinning();
    EXPECT_EQ(std::vector<float>(shown, shown + 24), before);
    EXPECT_EQ(shown[0], 5.0f);
    EXPECT_EQ(next[0], 9.0f);
}

TEST_F(SkinningTest, RequestSmallerThanTheOutputIsNotWrittenPastItsSlice)
{
    ASSERT_TRUE(WiiDmaResourceManager::AllocArena(2 * 4096));
    std::vector<SSkinVertex> vertices(20); // 240 bytes
    Mesh* mesh = ReadSkinned(Tools::BuildSkinSource(vertices, 1, false), 1);
    ASSERT_NE(mesh, nullptr);
    OwnedInstance small(mesh), other(mesh);
    // Asks for 32 bytes where the mesh needs 240. The expected result is that this entry is
    // skipped whole, not partly filled, and that the entry after it is still skinned.
    float* first = WiiDeferredSkinningManager::AddDeferredSkin(small.p, 32);
    float* second = WiiDeferredSkinningManager::AddDeferredSkin(other.p, mesh->GetSkinOutputBytes());
    ASSERT_NE(second, nullptr);
    std::memset(first, 0xFF, 32);
    WiiDeferredSkinningManager::ProcessDeferredSkinning();
    uint32_t untouched = 0;
    // The pattern is compared as an integer because, read as a float, 0xFFFFFFFF is a NaN and
    // equals nothing, not even itself.
    std::memcpy(&untouched, first, 4);
    EXPECT_EQ(untouched, 0xFFFFFFFFu);
    EXPECT_EQ(second[0], 0.0f);
}

} // namespace

namespace {

// An instance released between its request and the frame's start is not skinned.
TEST_F(SkinningTest, AnInstanceReleasedWhileWaitingIsWithdrawn)
{
    ASSERT_TRUE(WiiDmaResourceManager::AllocArena(2 * 4096));
    std::vector<SSkinVertex> vertices(4);
    Mesh* mesh = ReadSkinned(Tools::BuildSkinSource(vertices, 1, false), 1);
    ASSERT_NE(mesh, nullptr);
    auto gone = std::make_unique<OwnedInstance>(mesh);
    OwnedInstance kept(mesh);
    float* lost = WiiDeferredSkinningManager::AddDeferredSkin(gone->p, mesh->GetSkinOutputBytes());
    float* skinned = WiiDeferredSkinningManager::AddDeferredSkin(kept.p, mesh->GetSkinOutputBytes());
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(skinned, nullptr);
    std::memset(lost, 0xFF, 16);
    // Drops the instance's reference while its request still waits. The other request keeps the
    // slice it was given and has to be skinned there.
    gone.reset();
    gPose[0] = SkinTranslation(4, 0, 0);
    WiiDeferredSkinningManager::ProcessDeferredSkinning();
    uint32_t untouched = 0;
    std::memcpy(&untouched, lost, 4);
    EXPECT_EQ(untouched, 0xFFFFFFFFu);
    EXPECT_EQ(skinned[0], 4.0f);
}

} // namespace
