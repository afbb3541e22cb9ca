// Transforms and their hierarchies, bounding volumes and sphere merges, mesh
// records and display lists, read from records built with the data tools'
// writers.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/DisplayList.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/SkinData.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "platform/gx/Gx.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;
using Tools::SBoundingVolumeSource;
using Tools::SDisplayListDraw;
using Tools::SMeshSource;
using Tools::STransformSource;

namespace {

// Composed matrices go through sines and products, so elements are compared within 1e-5 rather
// than exactly.
void ExpectMatrix(const Matrix4& actual, const Matrix4& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << what << " element " << i;
}

Matrix4 SceneTranslation(float x, float y, float z)
{
    Matrix4 m;
    MatrixTranslate(m, x, y, z);
    return m;
}

struct SceneRecordsTest : testing::Test
{
    // Records name one another by number through the loading lists, so the lists must exist before
    // a record is read.
    void SetUp() override { GfxFileUtil::CreateLoadingManagers(); }
    // The lists hold references to what was read, and destroying them lets those objects go. Tests
    // may therefore release just their own references.
    void TearDown() override { GfxFileUtil::DestroyLoadingManagers(); }

    // Opens a stream over the bytes, which must outlive it.
    void Open(std::vector<uint8_t>& bytes)
    {
        // A test may open several records one after another on the same stream, so the previous
        // one is closed first.
        mStream.Close(nullptr);
        // An ASSERT in a helper leaves just the helper: after a failed open the calling test goes
        // on.
        ASSERT_TRUE(mStream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr));
    }

    MemSerialData mStream;
};

// ---------------------------------------------------------------- transforms

TEST_F(SceneRecordsTest, ComposedMatricesFollowTheIdentityFlagRules)
{
    TransformHierarchy* h = TransformHierarchy::Create(3, 0);
    Transform* root = h->GetTransform(0);
    Transform* child = h->GetTransform(1);
    Transform* grandchild = h->GetTransform(2);
    root->AddChild(child);
    child->AddChild(grandchild);
    // Compares the whole flag word, so a new transform may carry no other flag.
    EXPECT_EQ(root->GetFlags(), Transform::kFlagArrayMember | Transform::kFlagIdentity);

    // A fresh identity tree: nothing changes, every transform keeps its flag.
    h->UpdateMatrices();
    for (unsigned int i = 0; i < 3; ++i)
    {
        ExpectMatrix(h->GetTransform(i)->GetComposedMatrix(), Matrix4::IDENTITY, "fresh");
        EXPECT_TRUE(h->GetTransform(i)->GetFlags() & Transform::kFlagIdentity);
    }

    // A moved root: its identity child takes the root's composed matrix and
    // loses its flag; the grandchild follows because its parent lost it.
    const Matrix4 moved = SceneTranslation(1.0f, 2.0f, 3.0f);
    root->SetLocalMatrix(&moved);
    const Matrix4 offset = SceneTranslation(0.0f, 0.0f, 5.0f);
    // The grandchild gets an offset of its own so that its result, z = 3 + 5 = 8, shows both its
    // local matrix and what it inherits through the identity child.
    grandchild->SetLocalMatrix(&offset);
    h->UpdateMatrices();
    ExpectMatrix(root->GetComposedMatrix(), moved, "root");
    ExpectMatrix(child->GetComposedMatrix(), moved, "identity child");
    EXPECT_FALSE(child->GetFlags() & Transform::kFlagIdentity);
    ExpectMatrix(grandchild->GetComposedMatrix(), SceneTranslation(1.0f, 2.0f, 8.0f), "grandchild");

    // A rotated child: local x parent composed.
    Matrix4 turn;
    MatrixRotateY(turn, 1.5707964f);
    child->SetLocalMatrix(&turn);
    h->UpdateMatrices();
    Matrix4 expected;
    // The local matrix comes first and the parent's composed matrix second. Swapping them would
    // turn the root's translation as well, which the comparison would catch.
    MatrixMult(expected, turn, moved);
    ExpectMatrix(child->GetComposedMatrix(), expected, "rotated child");
    h->RemoveRef();
}

TEST_F(SceneRecordsTest, TranslateAppliesInTheFrameItsModeNames)
{
    Matrix4 turn; // +x turns to -z
    MatrixRotateY(turn, 1.5707964f);
    struct SCase
    {
        Transform::ApplyMode meMode;
        Vector3 mExpected; // translation after moving (1, 0, 0)
    } cases[] = {
        {Transform::Replace, Vector3(1, 0, 0)},
        {Transform::ParentSpace, Vector3(1, 0, 0)}, // along the parent's x
        {Transform::LocalSpace, Vector3(0, 0, -1)}, // along its own turned x
        {static_cast<Transform::ApplyMode>(3), Vector3(0, 0, 0)},
    };
    for (const SCase& c : cases)
    {
        Transform* t = Transform::Create();
        t->SetLocalMatrix(&turn);
        // The unknown mode starts from the identity, so its expected translation of zero simply
        // means nothing moved. The flag check at the end of the loop covers this case too: a
        // transform whose matrix was set to the identity no longer counts as flagged identity.
        if (c.meMode == 3)
            t->SetLocalMatrix(&Matrix4::IDENTITY);
        const Matrix4 before = *t->GetLocalMatrix();
        // With the quarter turn about y in place, a local step along +x becomes (0, 0, -1), while
        // a step in parent space stays (1, 0, 0).
        t->Translate(Vector3(1, 0, 0), c.meMode);
        const Matrix4& local = *t->GetLocalMatrix();
        EXPECT_NEAR(local.m[12], c.mExpected.x, 1e-6f) << "mode " << c.meMode;
        EXPECT_NEAR(local.m[13], c.mExpected.y, 1e-6f) << "mode " << c.meMode;
        EXPECT_NEAR(local.m[14], c.mExpected.z, 1e-6f) << "mode " << c.meMode;
        if (c.meMode == 3)
            ExpectMatrix(local, before, "mode 3 keeps the matrix");
        EXPECT_FALSE(t->GetFlags() & Transform::kFlagIdentity) << "mode " << c.meMode;
        t->RemoveRef();
    }
}

TEST_F(SceneRecordsTest, WalkVisitsEachSubtreeBeforeTheNextChild)
{
    // 0 -> (1 -> (3, 4), 2)
    TransformHierarchy* h = TransformHierarchy::Create(5, 0);
    // Children are visited in the order they were added, so transform 1 must be attached before 2,
    // and 3 before 4, to give the expected order.
    h->GetTransform(0)->AddChild(h->GetTransform(1));
    h->GetTransform(0)->AddChild(h->GetTransform(2));
    h->GetTransform(1)->AddChild(h->GetTransform(3));
    h->GetTransform(1)->AddChild(h->GetTransform(4));
    std::vector<int> order;
    DepthFirstIterator it(h->GetTransform(0));
    // The iterator already stands on its root before the first Next, so the body has to run once
    // before advancing or the root would be missed.
    do
        order.push_back(static_cast<int>(it.mpCurrent - h->GetTransform(0)));
    while (it.Next());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 2}));

    DepthFirstIterator leaf(h->GetTransform(3));
    EXPECT_EQ(leaf.ComputeNextNode(h->GetTransform(3), nullptr), nullptr) << "a leaf walk ends at once";
    DepthFirstIterator branch(h->GetTransform(1));
    // Starts at 1 for the root itself, which Next does not return. Transforms 1, 3 and 4 make
    // three; reaching its sibling 2 would make four.
    int visited = 1;
    while (branch.Next())
        ++visited;
    EXPECT_EQ(visited, 3) << "the walk stays inside its root's subtree";
    h->RemoveRef();
}

TEST_F(SceneRecordsTest, HierarchyRecordBuildsTreesTagsAndClones)
{
    // Two roots: transform 0 (moved, with child 1) and transform 2 (moved).
    Tools::BigEndianWriter out;
    // Parent numbers count from 1 with 0 for a root, and tag targets count from 0. Tag 42 is given
    // to transforms 1 and 2 on purpose, to show which one a lookup finds.
    Tools::WriteTransformHierarchyRecord(out,
                                         {{Tools::TranslationMatrix(1, 0, 0), 0},
                                          {Tools::TranslationMatrix(0, 1, 0), 1},
                                          {Tools::TranslationMatrix(0, 0, 7), 0}},
                                         {{42, 1}, {42, 2}, {7, 0}});
    std::vector<uint8_t> bytes = out.Data();
    Open(bytes);
    // The numbers of transforms and tags must match the record, because they are fixed here before
    // Read fills them in.
    TransformHierarchy* h = TransformHierarchy::Create(3, 3);
    Status status;
    ASSERT_TRUE(h->Read(&mStream, &status));
    EXPECT_TRUE(status.Succeeded());
    EXPECT_EQ(h->GetTransform(1)->GetParent(), h->GetTransform(0));
    EXPECT_EQ(h->GetTransform(0)->GetRefCount(), 2u) << "the loading list and the child's parent link";
    // The child's (0, 1, 0) on top of the root's (1, 0, 0). The read has already composed this
    // tree, without a call to UpdateMatrices.
    ExpectMatrix(h->GetTransform(1)->GetComposedMatrix(), SceneTranslation(1, 1, 0), "child of the first root");
    ExpectMatrix(h->GetTransform(2)->GetComposedMatrix(), Matrix4::IDENTITY, "the second root is not updated");
    EXPECT_EQ(h->LookupTransformIndex(42), 1) << "the first matching tag wins";
    EXPECT_EQ(h->LookupTransformIndex(9), -1);

    TransformHierarchy* copy = TransformHierarchy::Clone(h);
    ExpectMatrix(copy->GetTransform(1)->GetComposedMatrix(), h->GetTransform(1)->GetComposedMatrix(), "clone");
    // The clone's links must point at its own transforms; a pointer copied from the source would
    // tie the two hierarchies together.
    EXPECT_EQ(copy->GetTransform(1)->GetParent(), copy->GetTransform(0));
    const Matrix4 other = SceneTranslation(5, 5, 5);
    copy->GetTransform(1)->SetLocalMatrix(&other);
    ExpectMatrix(*h->GetTransform(1)->GetLocalMatrix(), SceneTranslation(0, 1, 0), "the source keeps its matrix");
    copy->RemoveRef();

    TransformHierarchy* untagged = TransformHierarchy::Create(1, 0);
    EXPECT_EQ(untagged->LookupTransformIndex(0), -1);
    untagged->GetTransform(0)->RemoveRef(); // an array member is never freed on its own
    untagged->RemoveRef();
    h->RemoveRef(); // the loading list still holds its transforms until the lists go
}

TEST_F(SceneRecordsTest, HierarchyRecordsWithBadReferencesFail)
{
    // The self-parent case uses number 2 because that is transform 1 counted from 1. A parent has
    // to come earlier in the record than its child, which rules out cycles as well as forward
    // references.
    struct SCase
    {
        const char* mpWhat;
        std::vector<STransformSource> maTransforms;
        std::vector<Tools::STagSource> maTags;
        size_t muTruncate;
        unsigned int muRefused; // the transform left without a parent
    } cases[] = {
        {"parent after its child", {{Tools::IdentityMatrix(), 2}, {Tools::IdentityMatrix(), 0}}, {}, 0, 0},
        {"parent is itself", {{Tools::IdentityMatrix(), 0}, {Tools::IdentityMatrix(), 2}}, {}, 0, 1},
        {"tag beyond the transforms", {{Tools::IdentityMatrix(), 0}, {Tools::IdentityMatrix(), 1}}, {{3, 2}}, 0, 0},
        {"short record", {{Tools::IdentityMatrix(), 0}, {Tools::IdentityMatrix(), 1}}, {}, 5, 1},
    };
    for (SCase& c : cases)
    {
        Tools::BigEndianWriter out;
        Tools::WriteTransformHierarchyRecord(out, c.maTransforms, c.maTags);
        std::vector<uint8_t> bytes = out.Data();
        // Cuts bytes off the end, so the short record loses part of its last transform, the one
        // expected to be left without a parent.
        bytes.resize(bytes.size() - c.muTruncate);
        Open(bytes);
        TransformHierarchy* h =
            TransformHierarchy::Create(static_cast<unsigned>(c.maTransforms.size()), unsigned(c.maTags.size()));
        Status status;
        // Set to success beforehand, so that the failure seen afterwards must come from Read.
        status.SetSuccess();
        EXPECT_FALSE(h->Read(&mStream, &status)) << c.mpWhat;
        EXPECT_FALSE(status.Succeeded()) << c.mpWhat;
        EXPECT_EQ(h->GetTransform(c.muRefused)->GetParent(), nullptr) << c.mpWhat;
        h->RemoveRef();
        // Transforms read before the failure are still in the loading list. Starting with new
        // lists keeps them from being counted into the numbers of the next case.
        GfxFileUtil::DestroyLoadingManagers();
        GfxFileUtil::CreateLoadingManagers();
    }
}

// ----------------------------------------------------------- bounding volumes

TEST(SphereTest, MergesGiveTheSmallestEnclosingSphere)
{
    struct SCase
    {
        // When one sphere holds the other, the result is the larger one unchanged, whichever comes
        // first. Otherwise it spans both: unit spheres at x = 0 and x = 4 reach from -1 to 5,
        // giving centre 2 and radius 3. Two points 10 apart give radius 5 around their midpoint.
        Sphere a, b, expected;
    } cases[] = {
        {{Vector3(0, 0, 0), 1}, {Vector3(0, 0, 0), 1}, {Vector3(0, 0, 0), 1}},
        {{Vector3(0, 0, 0), 1}, {Vector3(1, 0, 0), 3}, {Vector3(1, 0, 0), 3}},
        {{Vector3(1, 0, 0), 3}, {Vector3(0, 0, 0), 1}, {Vector3(1, 0, 0), 3}},
        {{Vector3(0, 0, 0), 1}, {Vector3(4, 0, 0), 1}, {Vector3(2, 0, 0), 3}},
        {{Vector3(0, 0, 0), 0}, {Vector3(0, 6, 8), 0}, {Vector3(0, 3, 4), 5}},
    };
    for (const SCase& c : cases)
    {
        Sphere out;
        Sphere::Merge(out, c.a, c.b);
        EXPECT_NEAR(out.mCenter.x, c.expected.mCenter.x, 1e-6f);
        EXPECT_NEAR(out.mCenter.y, c.expected.mCenter.y, 1e-6f);
        EXPECT_NEAR(out.mCenter.z, c.expected.mCenter.z, 1e-6f);
        EXPECT_NEAR(out.mfRadius, c.expected.mfRadius, 1e-6f);
        // Repeats the merge with the output being the first input, which goes wrong if the centre
        // is stored before the old one has been used for the last time.
        Sphere aliased = c.a;
        Sphere::Merge(aliased, aliased, c.b);
        EXPECT_EQ(aliased.mCenter, out.mCenter) << "out may be an input";
        EXPECT_EQ(aliased.mfRadius, out.mfRadius);
    }
    // Far from the origin, single precision would lose the small sphere.
    Sphere big{Vector3(1e6f, 0, 0), 1.0f}, small{Vector3(1e6f + 3.0f, 0, 0), 0.5f}, out;
    Sphere::Merge(out, big, small);
    // The pair reaches from 1e6 - 1 to 1e6 + 3.5, a width of 4.5, so the radius is 2.25 and the
    // centre lies at 1e6 + 1.25.
    EXPECT_FLOAT_EQ(out.mfRadius, 2.25f);
    EXPECT_FLOAT_EQ(out.mCenter.x, 1e6f + 1.25f);
}

TEST_F(SceneRecordsTest, VolumeRecordsFollowTheirTransformsAndMergeChildren)
{
    Tools::BigEndianWriter one;
    // A volume without a sphere leaves the sphere's bytes out of its record. The four floats are
    // the difference between the 9 bytes here and the 25 below.
    Tools::WriteBoundingVolumeRecord(one, {false, {}, 0, 0});
    EXPECT_EQ(one.Size(), 9u);
    Tools::BigEndianWriter two;
    Tools::WriteBoundingVolumeRecord(two, {true, {1, 2, 3, 4}, 0, 0});
    EXPECT_EQ(two.Size(), 25u);

    // Root 0 without a sphere; child 1 on a scaled, moved transform; child 2
    // at the origin of transform 0.
    TransformHierarchy* transforms = TransformHierarchy::Create(2, 0);
    Matrix4 scaled;
    // Stretches x alone by ten, so a radius that took up the scale would show plainly as 10
    // instead of 1.
    MatrixScale(scaled, 10.0f, 1.0f, 1.0f);
    scaled.m[12] = 4.0f;
    transforms->GetTransform(1)->SetLocalMatrix(&scaled);
    transforms->GetTransform(0)->AddChild(transforms->GetTransform(1));
    // Volumes take their positions from the composed matrices, so these must be up to date before
    // UpdateAll runs.
    transforms->UpdateMatrices();

    Tools::BigEndianWriter out;
    Tools::WriteBoundingHierarchyRecord(out,
                                        {{false, {}, 0, 0}, {true, {0, 0, 0, 1}, 1, 1}, {true, {0, 0, 0, 1}, 0, 1}});
    std::vector<uint8_t> bytes = out.Data();
    Open(bytes);
    BoundingHierarchy* volumes = BoundingHierarchy::Create();
    ASSERT_TRUE(volumes->Read(&mStream, nullptr));
    ASSERT_EQ(volumes->GetNumBoundingVolumes(), 3u);
    volumes->SetTransformHierarchy(transforms);
    // The volumes hold their own reference from the call above, so the test can drop its one here
    // although the later updates still use the transforms.
    transforms->RemoveRef();
    volumes->UpdateAll();
    const Sphere& child = volumes->GetBoundingVolume(1)->GetComposedSphere();
    EXPECT_FLOAT_EQ(child.mCenter.x, 4.0f);
    EXPECT_FLOAT_EQ(child.mfRadius, 1.0f) << "the transform's scale does not reach the radius";
    const Sphere& root = volumes->GetBoundingVolume(0)->GetComposedSphere();
    EXPECT_FLOAT_EQ(root.mCenter.x, 2.0f);
    // The children are unit spheres at x = 4 and x = 0, reaching from -1 to 5: centre 2, radius 3.
    // The root has no sphere to add.
    EXPECT_FLOAT_EQ(root.mfRadius, 3.0f);

    // A clone updated the same way has the same spheres.
    BoundingHierarchy* copy = BoundingHierarchy::Clone(volumes);
    copy->UpdateAll();
    EXPECT_EQ(copy->GetBoundingVolume(0)->GetComposedSphere().mCenter, root.mCenter);
    EXPECT_EQ(copy->GetBoundingVolume(0)->GetComposedSphere().mfRadius, root.mfRadius);
    EXPECT_EQ(copy->GetBoundingVolume(2)->GetParent(), copy->GetBoundingVolume(0));
    copy->RemoveRef();
    volumes->RemoveRef();

    // One child and no sphere of its own: exactly the child's sphere.
    BoundingVolume* parent = BoundingVolume::Create();
    BoundingVolume* only = BoundingVolume::Create();
    only->SetLocalSphere({Vector3(3, 0, 0), 2});
    only->SetValidLocalSphere(true);
    parent->AddChild(only);
    // The parent took a reference in AddChild, so the child stays usable through this pointer
    // until the parent is released.
    only->RemoveRef();
    // The child goes first because the parent builds its sphere from what its children have
    // already composed.
    only->Update(nullptr);
    parent->Update(nullptr);
    // Compared exactly: with a single child and no sphere of its own the parent copies, and no
    // merge arithmetic may round the result.
    EXPECT_EQ(parent->GetComposedSphere().mCenter, Vector3(3, 0, 0));
    EXPECT_EQ(parent->GetComposedSphere().mfRadius, 2.0f);
    parent->RemoveRef();

    BoundingHierarchy* empty = BoundingHierarchy::Create();
    Tools::BigEndianWriter none;
    Tools::WriteBoundingHierarchyRecord(none, {});
    std::vector<uint8_t> noBytes = none.Data();
    Open(noBytes);
    EXPECT_TRUE(empty->Read(&mStream, nullptr));
    // An empty hierarchy answers null even for index 0, so a caller has to check before using the
    // root.
    EXPECT_EQ(empty->GetBoundingVolume(0), nullptr);
    empty->RemoveRef();
}

TEST_F(SceneRecordsTest, VolumeRecordsWithBadParentsFail)
{
    // Parent numbers count from 1, so for the second volume 2 means itself, while 3 and 99 lie
    // beyond the two volumes in the record.
    for (uint32_t parent : {2u, 3u, 99u})
    {
        Tools::BigEndianWriter out;
        Tools::WriteBoundingHierarchyRecord(out, {{false, {}, 0, 0}, {true, {0, 0, 0, 1}, 0, parent}});
        std::vector<uint8_t> bytes = out.Data();
        Open(bytes);
        BoundingHierarchy* volumes = BoundingHierarchy::Create();
        EXPECT_FALSE(volumes->Read(&mStream, nullptr)) << "parent " << parent;
        EXPECT_EQ(volumes->GetBoundingVolume(1)->GetParent(), nullptr);
        volumes->RemoveRef();
        GfxFileUtil::DestroyLoadingManagers();
        GfxFileUtil::CreateLoadingManagers();
    }
}

// ------------------------------------------------------------------- meshes

struct MeshRecordsTest : SceneRecordsTest
{
    // The memory behind the graphics command queue: 16384 words, passed to Gx::Init as 65536
    // bytes. Being a member, it outlives the Shutdown call in TearDown.
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(16384);
    QorvTest::DrawStreamRecorder mGpu;

    void SetUp() override
    {
        SceneRecordsTest::SetUp();
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        Gx::SetBackend(&mGpu);
        // Clears the vertex formats left by an earlier test, so that a test sets up its own from
        // the start.
        VertexFormatManager::FlushVAT();
    }
    void TearDown() override
    {
        // The lists and their buffers go while the graphics layer is still running. The backend is
        // detached last, because the recorder is a member of the fixture and is about to be
        // destroyed.
        SceneRecordsTest::TearDown();
        VertexFormatManager::FlushVAT();
        Gx::Shutdown();
        Gx::SetBackend(nullptr);
    }
    void Run()
    {
        // Forgets earlier recordings before the queued commands are run, so the counts a test
        // checks belong to its latest Render alone. Pointers from an earlier All are stale after
        // this.
        mGpu.mRuns.clear();
        Gx::Flush();
    }

    // Reads a vertex buffer of four positions (and colours) into its list.
    void ReadVertexBuffer()
    {
        Tools::SVertexBufferSource source;
        // The middle attribute is switched off and takes no value, so a row is three position
        // numbers and one colour. That is also why the display lists here carry two indices per
        // vertex.
        source.maAttributes = {{0, 3, true}, {1, 3, false}, {10, 1, true}};
        source.maVertices = {{0, 0, 0, double(0xFF0000FFu)},
                             {1, 0, 0, double(0x00FF00FFu)},
                             {1, 1, 0, double(0x0000FFFFu)},
                             {0, 1, 0, double(0xFFFFFFFFu)}};
        Tools::BigEndianWriter out;
        Tools::WriteVertexBufferRecord(out, source);
        std::vector<uint8_t> bytes = out.Data();
        Open(bytes);
        VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
        ASSERT_TRUE(buffer->Read(&mStream, nullptr));
        // Puts the buffer at LoadingManager[0], which a mesh record names as buffer 1. The list's
        // reference is the single one left once the meshes are released.
        ASSERT_TRUE(VertexBuffer::LoadingManager.PushBack(buffer));
        VertexFormatManager::ResolveAllFormats(); // as after a file is read
    }
    void ReadIndexBuffer(const std::vector<uint32_t>& indices)
    {
        Tools::SIndexBufferSource source;
        source.maIndices = indices;
        Tools::BigEndianWriter out;
        Tools::WriteIndexBufferRecord(out, source);
        std::vector<uint8_t> bytes = out.Data();
        Open(bytes);
        IndexBuffer* buffer = IndexBuffer::Create();
        ASSERT_TRUE(buffer->Read(&mStream, nullptr));
        // Joins the list in the same way, so the first index buffer read is number 1 to a mesh
        // record.
        ASSERT_TRUE(IndexBuffer::LoadingManager.PushBack(buffer));
    }
    // A mesh read from the source, or null when the record fails.
    Mesh* ReadMesh(const SMeshSource& source, size_t truncate = 0, std::vector<uint8_t>* keep = nullptr)
    {
        Tools::BigEndianWriter out;
        Tools::WriteMeshRecord(out, source);
        // Kept in a member because the stream stays open on these bytes after the return, and a
        // test compares its position with their size.
        mBytes = out.Data();
        mBytes.resize(mBytes.size() - truncate);
        if (keep)
            *keep = mBytes;
        Open(mBytes);
        Mesh* mesh = Mesh::Create();
        if (mesh->Read(&mStream, nullptr))
            return mesh;
        // Releasing the failed mesh also gives back the buffers it had already taken, which the
        // bad-record test checks through the reference count.
        mesh->RemoveRef();
        return nullptr;
    }
    std::vector<uint8_t> mBytes;
};

// Two triangles over the four vertices, position and colour indices.
std::vector<uint8_t> QuadList()
{
    // The quad is split along the diagonal from 0 to 2. A vertex has a position and a colour index
    // of two bytes each, so the six vertices take 6 * 2 * 2 = 24 bytes of the 32-byte list.
    SDisplayListDraw draw;
    draw.muPrimitive = DisplayList::kCodeTriangles;
    draw.maVertices = {{0, 0}, {1, 1}, {2, 2}, {0, 0}, {2, 2}, {3, 3}};
    return Tools::EncodeDisplayList({draw}, {2, 2});
}

TEST_F(MeshRecordsTest, RigidMeshRecordKeepsItsFieldsAndDrawsItsList)
{
    ReadVertexBuffer();
    SMeshSource source;
    source.muFlags = Mesh::kFlagClip;
    source.muVertexBuffer = 1;
    source.maBatches = {{0, 0, 3}};
    source.mLocal = Tools::TranslationMatrix(1, 2, 3);
    source.mbTexCoordTransform = true;
    // Element 0 scales s and element 3 moves t. The other two keep their defaults, which the drawn
    // matrix shows as a t scale of 1 and an s offset of 0.
    source.mafTexCoord[0] = 2.0f;
    source.mafTexCoord[3] = 0.5f;
    source.mfLongestEdge = 1.5f;
    source.maDisplayList = QuadList();
    Mesh* mesh = ReadMesh(source);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFlags(), Mesh::kFlagClip);
    EXPECT_EQ(mesh->GetVertexBuffer(), VertexBuffer::LoadingManager[0]);
    // One reference belongs to the loading list and one to the mesh; the end of the test sees it
    // fall back to 1.
    EXPECT_EQ(mesh->GetVertexBuffer()->GetRefCount(), 2);
    EXPECT_EQ(mesh->GetIndexBuffer(), nullptr);
    ASSERT_EQ(mesh->GetBatchCount(), 1u);
    EXPECT_EQ(mesh->GetBatch(0)->muCount, 3u);
    EXPECT_EQ(mesh->GetBoneCount(), 0u);
    EXPECT_EQ(mesh->GetSkinData(), nullptr) << "no bones, no skin part";
    EXPECT_EQ(mesh->GetBoundingBox(), nullptr) << "box flag 0";
    EXPECT_EQ(mesh->GetLocalMatrix().m[14], 3.0f);
    EXPECT_EQ(mesh->GetLongestEdgeLength(), 1.5f);
    EXPECT_EQ(mesh->GetDisplayListSize(), 32u);
    EXPECT_EQ(mStream.GetPosition(), mBytes.size()) << "the list size follows the box flag directly";
    ASSERT_EQ(mesh->GetDisplayList().GetDrawCount(), 1u);

    mesh->Render(true);
    Run();
    const auto texMtx = mGpu.All(Gx::kCmdLoadTexMtx);
    ASSERT_EQ(texMtx.size(), 1u);
    // The matrix is stored by rows of four, so the scales sit on the diagonal at 0 and 5 and the
    // offsets close their rows at 3 and 7.
    const float* rows = texMtx[0]->mCommand.mafValues;
    EXPECT_EQ(rows[0], 2.0f) << "scale s";
    EXPECT_EQ(rows[5], 1.0f) << "scale t";
    EXPECT_EQ(rows[3], 0.0f) << "offset s";
    EXPECT_EQ(rows[7], 0.5f) << "offset t";
    const auto draws = mGpu.All(Gx::kCmdDraw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mCommand.mauArgs[0], uint32_t(Gx::kPrimTriangles));
    EXPECT_EQ(draws[0]->mCommand.mauArgs[1], 0u) << "lists are built for slot 0";
    EXPECT_EQ(draws[0]->mCommand.mauArgs[2], 6u);
    // Position and colour indices alternate, two entries per vertex in the order of QuadList.
    const std::vector<uint16_t> expected = {0, 0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3};
    ASSERT_EQ(draws[0]->mStream.size(), expected.size() * 2);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        uint16_t index;
        // The stream is a byte vector, so the index is copied out instead of being read through a
        // cast pointer. It arrives in the host's byte order.
        std::memcpy(&index, &draws[0]->mStream[i * 2], 2);
        EXPECT_EQ(index, expected[i]) << "index " << i;
    }
    const auto gens = mGpu.All(Gx::kCmdSetTexCoordGen);
    ASSERT_FALSE(gens.empty());
    EXPECT_EQ(gens.back()->mCommand.mauArgs[1], Gx::kIdentityTexMtx) << "generation 0 is reset after drawing";

    // Untextured: no texture matrix.
    mesh->Render(false);
    Run();
    EXPECT_TRUE(mGpu.All(Gx::kCmdLoadTexMtx).empty());
    EXPECT_EQ(mGpu.All(Gx::kCmdDraw).size(), 1u);
    mesh->RemoveRef();
    EXPECT_EQ(VertexBuffer::LoadingManager[0]->GetRefCount(), 1);
}

TEST_F(MeshRecordsTest, MeshWithoutListDrawsItsBatches)
{
    ReadVertexBuffer();
    // Reversed on purpose: a strip that begins with 3 proves the indices were used, since drawing
    // the vertices in order would begin with 0.
    ReadIndexBuffer({3, 2, 1, 0});
    SMeshSource source;
    source.muVertexBuffer = 1;
    source.muIndexBuffer = 1;
    source.maBatches = {{PRIMITIVE_TRIANGLE_STRIP, 0, 4}};
    source.mbBox = true;
    // Elements 3 to 5 are the maximum corner, so this box reaches from the origin to (1, 1, 0).
    source.mafBox[3] = 1.0f;
    source.mafBox[4] = 1.0f;
    Mesh* mesh = ReadMesh(source);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->GetBoundingBox(), nullptr);
    EXPECT_EQ(mesh->GetBoundingBox()->mMax.y, 1.0f);
    mesh->Render(true);
    Run();
    EXPECT_TRUE(mGpu.All(Gx::kCmdLoadTexMtx).empty()) << "the flag is off";
    const auto draws = mGpu.All(Gx::kCmdDraw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mCommand.mauArgs[0], uint32_t(Gx::kPrimTriangleStrip));
    uint16_t first;
    std::memcpy(&first, draws[0]->mStream.data(), 2);
    EXPECT_EQ(first, 3u);

    Mesh* copy = Mesh::Clone(mesh);
    // A clone gets a vertex buffer of its own and keeps the batches, but comes without the box.
    EXPECT_NE(copy->GetVertexBuffer(), mesh->GetVertexBuffer());
    EXPECT_EQ(copy->GetBatchCount(), 1u);
    EXPECT_EQ(copy->GetBoundingBox(), nullptr);
    copy->RemoveRef();
    mesh->RemoveRef();
}

TEST_F(MeshRecordsTest, SkinnedRecordKeepsBonesAndSkinPart)
{
    ReadVertexBuffer();
    SMeshSource source;
    source.muFlags = Mesh::kFlagSkinned;
    source.muVertexBuffer = 1;
    source.maBoneMatrices = {Tools::IdentityMatrix(), Tools::TranslationMatrix(0, 2, 0)};
    source.maBoneTransforms = {3, 5};
    // One vertex more than a block holds: 342 = 341 + 1, which forces a second block.
    source.mSkin.muVertexCount = 342;
    source.mSkin.muWeights = 1;
    source.mSkin.maVertices.assign(342, {1.0f, 2.0f, 3.0f});
    // A run is a bone and the number of vertices it moves, and the runs must add up to the vertex
    // count: 300 + 42 = 342. Stored flat as 0, 300, 1, 42, entry 2 is the second run's bone.
    source.mSkin.maRuns = {{0, 300}, {1, 42}};
    source.maDisplayList = QuadList();
    Mesh* mesh = ReadMesh(source);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetBoneCount(), 2u);
    EXPECT_EQ(mesh->GetBoneTransformIndices()[1], 5u);
    EXPECT_EQ(mesh->GetBoneMatrices()[1].m[13], 2.0f);
    ASSERT_NE(mesh->GetSkinData(), nullptr);
    EXPECT_EQ(mesh->GetNumSkinVerts(), 342u);
    EXPECT_EQ(mesh->GetSkinData()->GetVerticesPerBlock(), 341u);
    EXPECT_EQ(mesh->GetSkinData()->GetBlockCount(), 2u);
    EXPECT_EQ(mesh->GetSkinData()->GetPairs()[2], 1u);
    EXPECT_EQ(mesh->GetSkinRoutine(), Mesh::kSkinOneWeight);
    EXPECT_FALSE(mesh->HasSkinNormals());
    EXPECT_EQ(mesh->GetDisplayList().GetDrawCount(), 1u);
    // The display list was read and is valid, but no skin results have been set, so the mesh has
    // no positions to draw from.
    mesh->Render(true);
    Run();
    EXPECT_TRUE(mGpu.All(Gx::kCmdDraw).empty()) << "no skinning output this frame: nothing is drawn";
    mesh->RemoveRef();
}

TEST_F(MeshRecordsTest, SkinnedMeshDrawsPositionsFromTheSkinOutputAndColoursFromItsBuffer)
{
    ReadVertexBuffer();
    SMeshSource source;
    source.muFlags = Mesh::kFlagSkinned;
    source.muVertexBuffer = 1;
    source.maBoneMatrices = {Tools::IdentityMatrix()};
    source.mSkin = Tools::BuildSkinSource(std::vector<Tools::SSkinVertex>(4), 1, false);
    source.maDisplayList = QuadList();
    Mesh* mesh = ReadMesh(source);
    ASSERT_NE(mesh, nullptr);
    // Room for four vertices of three floats, matching the 12-byte stride checked below. The mesh
    // just keeps the pointer, so the array must last until the commands have run.
    float results[12] = {};
    mesh->SetSkinResults(results);
    EXPECT_EQ(mesh->GetSkinResultStride(), 12u);
    mesh->Render(false);
    Run();
    EXPECT_EQ(mGpu.All(Gx::kCmdDraw).size(), 1u);
    const void* position = nullptr;
    const void* colour = nullptr;
    uint32_t positionStride = 0;
    // Later commands overwrite earlier ones, so the values left are those in force when the loop
    // ends. The mesh's own buffer may set a position array first, provided the skin output
    // replaces it.
    for (const auto* run : mGpu.All(Gx::kCmdSetArray))
        if (run->mCommand.mauArgs[0] == Gx::kVaPos)
        {
            position = Gx::GetArrayBase(run->mCommand);
            positionStride = run->mCommand.mauArgs[3];
        }
        else if (run->mCommand.mauArgs[0] == Gx::kVaClr0)
        {
            colour = Gx::GetArrayBase(run->mCommand);
        }
    EXPECT_EQ(position, static_cast<const void*>(results)) << "the last position array set is the skin output";
    EXPECT_EQ(positionStride, 12u);
    ASSERT_NE(colour, nullptr);
    EXPECT_NE(colour, static_cast<const void*>(results));
    mesh->RemoveRef();
}

TEST_F(MeshRecordsTest, BadMeshRecordsFail)
{
    ReadVertexBuffer();
    // A record that is valid as it stands. The cases copy it and break one thing, so a failure can
    // be put down to that change.
    SMeshSource good;
    good.muVertexBuffer = 1;
    good.maDisplayList = QuadList();

    struct SCase
    {
        const char* mpWhat;
        SMeshSource mSource;
        size_t muTruncate;
    };
    std::vector<SCase> cases;
    cases.push_back({"short record", good, 7});
    SMeshSource c = good;
    c.muVertexBuffer = 2;
    cases.push_back({"vertex buffer beyond those read", c, 0});
    c = good;
    c.muIndexBuffer = 1;
    cases.push_back({"index buffer beyond those read", c, 0});
    c = good;
    c.maBoneMatrices.assign(33, Tools::IdentityMatrix());
    // A mesh with bones also has a skin part, so it gets a vertex here and the bone count remains
    // the fault under test.
    c.mSkin.muVertexCount = 1;
    cases.push_back({"33 bones", c, 0});
    c = good;
    c.maBoneMatrices.assign(1, Tools::IdentityMatrix());
    c.mSkin.muVertexCount = 1;
    c.mSkin.muWeights = 5;
    cases.push_back({"five weights", c, 0});
    c = good;
    c.maBoneMatrices.assign(1, Tools::IdentityMatrix());
    c.mSkin.muVertexCount = 1;
    // A run takes four bytes, so 384 of them fill the 1,536 bytes exactly and the 385th goes past
    // the limit.
    c.mSkin.maRuns.assign(385, {0, 1});
    cases.push_back({"run list beyond 1,536 bytes", c, 0});
    SDisplayListDraw draw;
    // The buffer holds vertices 0 to 3, which makes 4 the first index outside it.
    draw.maVertices = {{0, 0}, {1, 1}, {4, 4}};
    c = good;
    c.maDisplayList = Tools::EncodeDisplayList({draw}, {2, 2});
    cases.push_back({"list index beyond the vertices", c, 0});
    draw.maVertices = {{0, 0}};
    draw.muPrimitive = 9;
    c.maDisplayList = Tools::EncodeDisplayList({draw}, {2, 2});
    cases.push_back({"unknown list command", c, 0});
    // Back to a known primitive, so that the format slot is what the next case gets wrong.
    draw.muPrimitive = 1;
    draw.muSlot = 1;
    c.maDisplayList = Tools::EncodeDisplayList({draw}, {2, 2});
    cases.push_back({"list for another format slot", c, 0});
    c.maDisplayList = {1, 0, 0, 40, 0, 0};
    cases.push_back({"list draw past its bytes", c, 0});

    for (const SCase& k : cases)
        EXPECT_EQ(ReadMesh(k.mSource, k.muTruncate), nullptr) << k.mpWhat;
    EXPECT_EQ(VertexBuffer::LoadingManager[0]->GetRefCount(), 1) << "failed meshes release their buffers";
}

TEST(DisplayListTest, ListWithoutArraysCountsVerticesOnly)
{
    // A mesh without a vertex buffer: the list needs no indices.
    const std::vector<uint8_t> bytes = {0, 0, 7, 0, 0, 3, 0, 0};
    DisplayList list;
    // With no vertex arrays a vertex has no index bytes, so the draw is just its header and count,
    // and the list is complete without any data after them.
    ASSERT_TRUE(list.Parse(bytes.data(), uint32_t(bytes.size()), nullptr, 0));
    ASSERT_EQ(list.GetDrawCount(), 1u);
    EXPECT_EQ(list.GetDraw(0).mePrimitive, Gx::kPrimPoints);
    EXPECT_EQ(list.GetDraw(0).muCount, 3u);
    EXPECT_EQ(list.GetAttributesPerVertex(), 0u);
}

} // namespace
