// Render-object files written by the data tools and read back: what the
// object holds afterwards, the header checks, and damaged files, which must
// fail without leaving anything behind (the sanitizer build checks the
// leaks).
#include "engine/gfx/render/RenderObjectFile.h"
#include "engine/core/io/BoundedSerialData.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderObjectHandler.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Qorv;
using namespace Qorv::Tools;

namespace {

// Lets a unique_ptr own the object that RenderObjectFile::Read hands back, so a test that returns
// early at an ASSERT still frees it with delete.
struct ObjectDeleter
{
    void operator()(RenderObject* object) const { delete object; }
};
using ObjectPtr = std::unique_ptr<RenderObject, ObjectDeleter>;

// The coordinates cycle through small whole numbers so rows can be made for whatever count is
// asked: vertex 8 is (8 % 7, 8 % 5, 0), that is (1, 3, 0). The tests here look at the number of
// vertices, not at where they lie.
SVertexBufferSource Vertices(unsigned int count)
{
    SVertexBufferSource source;
    // One attribute of three floats, so the rows pushed below must hold exactly three numbers.
    source.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}};
    for (unsigned int i = 0; i < count; ++i)
        source.maVertices.push_back({double(i % 7), double(i % 5), 0.0});
    return source;
}

// The buffer number counts from 1 in file order. The draw uses vertices 0, 1 and 2, so the named
// buffer must hold at least three, and each vertex carries one two-byte index because the buffer
// has one attribute.
SMeshSource Triangle(uint32_t vertexBuffer)
{
    SMeshSource mesh;
    mesh.muVertexBuffer = vertexBuffer;
    SDisplayListDraw draw;
    draw.maVertices = {{0}, {1}, {2}};
    mesh.maDisplayList = EncodeDisplayList({draw}, {2});
    return mesh;
}

// The texture number counts from 1 and 0 means no texture. With Model's single texture, 1 is valid
// and 2 is the first number beyond the file. The selections count is what decides the object's
// kStateSeveralSelections bit: 1 leaves it clear, 2 sets it.
SShaderDataSource Lambert(uint32_t texture, uint16_t selections)
{
    SShaderDataSource data;
    data.muShaderId = LambertShader::kId;
    data.muTextureCount = selections;
    SLambertParams params;
    params.mauTextures[0] = texture;
    data.mProperties = LambertProperties(params);
    return data;
}

// Two transforms (a child 2 units up), two volumes, three vertex buffers of
// 1, 2 and 3 times scale vertices, a texture, a property animation, two
// shader data, two meshes and three instances, one of them nameless.
SRenderObjectSource Model(unsigned int scale = 100)
{
    // The scale must stay at 3 or more, since the first mesh draws vertex 2 of a buffer that holds
    // just scale vertices.
    SRenderObjectSource model;
    // The second value is the parent's number counted from 1, with 0 for a root, so the 1 here
    // makes transform 0 the parent of transform 1.
    model.maTransforms = {{IdentityMatrix(), 0}, {TranslationMatrix(0, 2, 0), 1}};
    // A tag pairs a value with a transform index counted from 0, unlike the parent numbers above:
    // looking up 7 gives transform 1.
    model.maTags = {{7, 1}};
    model.mbBounds = true;
    SBoundingVolumeSource root;
    root.mbLocalSphere = true;
    root.mafSphere[3] = 1.0f;
    SBoundingVolumeSource child = root;
    // The volume's transform index counts from 0 while its parent number counts from 1, so these
    // two ones mean transform 1 and volume 0. The child's unit sphere lands at y = 2; merged with
    // the root's unit sphere at the origin it spans -1 to 3, a radius of 2.
    child.muTransform = 1;
    child.muParent = 1;
    model.maVolumes = {root, child};
    model.maVertexBuffers = {Vertices(scale), Vertices(2 * scale), Vertices(3 * scale)};
    model.maIndexBuffers = {SIndexBufferSource{{0, 1, 2}}};
    model.maTextures = {{"CoinTex", "Coin"}};
    SPropertyAnimSource anim;
    // The second target is a made-up name of forty characters. The whole-model test still expects
    // two entries, so a long name must come through the reader with its entry intact.
    anim.maTargets = {"Texture.offset.offsetU", std::string(40, 'x')};
    // Two tracks to go with the two target names. The counts have to agree: a damaged-file case
    // below adds a third name without a track and expects the read to fail.
    anim.mAnim.tracks = {{0, {{0.0f, {0.0f}}, {2.0f, {1.0f}}}, {}}, {1, {{0.0f, {3.0f}}}, {}}};
    model.maPropertyAnims = {anim};
    SShaderDataSource animated = Lambert(1, 1);
    animated.muPropertyAnim = 1;
    model.maShaderData = {animated, Lambert(0, 1)};
    // Buffers 1 and 3 are drawn and buffer 2 is left without a mesh, yet its vertices count
    // towards the object's total: 100 + 200 + 300 = 600 at the default scale.
    model.maMeshes = {Triangle(1), Triangle(3)};
    // The values are mesh, transform, bounding volume, shader data and name. Mesh, volume and
    // shader data numbers count from 1, and the transform index counts from 0. Volume 0 on the
    // last instance means it has no volume. The last two instances share mesh 2, and the first and
    // last share shader data 1, which the sharing checks rely on.
    model.maInstances = {{1, 0, 1, 1, "Body"}, {2, 1, 2, 2, ""}, {2, 1, 0, 1, "Lid"}};
    return model;
}

struct RenderObjectFileTest : testing::Test
{
    // Runs before each test. The shader and animation factories are set up just once per process,
    // behind their guards, because nothing in the fixture shuts them down again. The Lambert id
    // stands in for the whole shader set that Shaders::Init registers.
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

    // Reads a file; position gets the bytes the reader consumed.
    static ObjectPtr Read(std::vector<uint8_t> bytes, Status* status, unsigned int* position = nullptr)
    {
        // The bytes are this call's own copy and die when it returns, so the object the test goes
        // on to examine must not keep pointers into them.
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        ObjectPtr object(RenderObjectFile::Read(stream, status));
        if (position)
            *position = stream.GetPosition();
        return object;
    }
};

TEST_F(RenderObjectFileTest, WrittenModelReadsBackWhole)
{
    const std::vector<uint8_t> bytes = WriteRenderObjectFile(Model());
    Status status;
    unsigned int consumed = 0;
    ObjectPtr object = Read(bytes, &status, &consumed);
    ASSERT_TRUE(object) << "a status argument still gets the object";
    EXPECT_TRUE(status.Succeeded());
    EXPECT_EQ(bytes.size(), consumed) << "every record, names and animation body included, is consumed exactly";

    EXPECT_EQ(600u, object->GetNumVertices());
    EXPECT_EQ(2u, object->GetNumUniqueShaderData());
    // Both shader data are written with one selection, so the several-selections bit has to stay
    // clear; the two-selections variant below covers the other side.
    EXPECT_EQ(0, object->GetStateBits() & RenderObject::kStateSeveralSelections);
    EXPECT_NE(0, object->GetStateBits() & RenderObject::kStateVisible);

    TransformHierarchy* hierarchy = object->GetHierarchy();
    ASSERT_NE(nullptr, hierarchy);
    ASSERT_EQ(2u, hierarchy->GetNumTransforms());
    EXPECT_EQ(1, hierarchy->LookupTransformIndex(7));
    // Element 13 is the y translation: the child's own 2 under an identity root.
    EXPECT_FLOAT_EQ(2.0f, hierarchy->GetTransform(1)->GetComposedMatrix().m[13]) << "matrices are composed";

    BoundingHierarchy* bounds = object->GetBoundingHierarchy();
    ASSERT_NE(nullptr, bounds);
    ASSERT_EQ(2u, bounds->GetNumBoundingVolumes());
    EXPECT_EQ(hierarchy, bounds->GetTransformHierarchy());
    EXPECT_FLOAT_EQ(2.0f, bounds->GetBoundingVolume(1)->GetComposedSphere().mCenter.y);
    // Unit spheres at y = 0 and y = 2 need a radius of at least (2 + 1 + 1) / 2 = 2 to be
    // enclosed.
    EXPECT_GE(bounds->GetBoundingVolume(0)->GetComposedSphere().mfRadius, 2.0f) << "the root encloses its child";

    ASSERT_EQ(3u, object->GetNumMeshInstances());
    auto instances = [&](unsigned int i) { return object->GetMeshInstance(i); };
    EXPECT_NE(instances(0)->GetMesh(), instances(1)->GetMesh());
    EXPECT_EQ(instances(1)->GetMesh(), instances(2)->GetMesh());
    EXPECT_EQ(1u, instances(1)->GetTransformIndex());
    ASSERT_NE(nullptr, instances(0)->GetShaderData());
    EXPECT_EQ(LambertShader::kId, instances(0)->GetShaderData()->GetId());
    EXPECT_EQ(instances(0)->GetShaderData(), instances(2)->GetShaderData());
    EXPECT_NE(instances(0)->GetShaderData(), instances(1)->GetShaderData());

    // The loading lists are gone; what the object draws with survives them,
    // with the animation read into the shader data that names it.
    EXPECT_EQ(0, Mesh::LoadingManager.GetCount());
    // Instance 1 draws mesh 2, which names vertex buffer 3, so the 300 also shows that the number
    // was resolved to the right buffer.
    EXPECT_EQ(300u, instances(1)->GetMesh()->GetVertexBuffer()->GetNumVertices());
    PropertyAnim* anim = instances(0)->GetShaderData()->GetPropertyAnim();
    ASSERT_NE(nullptr, anim);
    EXPECT_EQ(2u, anim->GetNumEntries());
    ASSERT_NE(nullptr, anim->GetAnim());
    EXPECT_EQ(2u, anim->GetAnim()->GetNumTracks());
    EXPECT_EQ(nullptr, instances(1)->GetShaderData()->GetPropertyAnim());
}

// Level streams cannot seek; the handler still reads a model from one.
TEST_F(RenderObjectFileTest, HandlerReadsTheRecordOfAStreamThatCannotSeek)
{
    std::vector<uint8_t> bytes = WriteRenderObjectFile(Model(3));
    bytes.push_back(0xEE); // the next record's first byte
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    // The bounded view ends one byte before the real stream does, so a reader that runs past its
    // record fails here instead of quietly taking the next record's first byte.
    BoundedSerialData record(&stream, static_cast<unsigned int>(bytes.size() - 1));
    void* asset = nullptr;
    // The handler passes the object out as an untyped pointer that the caller then owns, so it
    // goes back through DestroyAssetFn and not through ObjectPtr.
    ASSERT_TRUE(RenderObjectHandler::HandleAssetFn(record, record.GetSize(), asset));
    EXPECT_EQ(3u, static_cast<RenderObject*>(asset)->GetNumMeshInstances());
    EXPECT_EQ(bytes.size() - 1, stream.GetPosition());
    RenderObjectHandler::DestroyAssetFn(asset);
}

TEST_F(RenderObjectFileTest, RecordVariants)
{
    struct SCase
    {
        const char* name;
        std::function<void(SRenderObjectSource&)> edit;
        std::function<void(const RenderObject&)> check;
    };
    // The edits work on a fresh model, so a case changes just what its name says. The unique
    // shader data count is taken from the file and not recounted: the case that writes 9 reads
    // back 9 although the file holds two shader data.
    const SCase cases[] = {
        {"no bounding hierarchy",
         [](SRenderObjectSource& m) {
             // The instances must drop their volume numbers together with the hierarchy, or 1 and
             // 2 would point beyond the file and the read would fail for another reason.
             m.mbBounds = false;
             for (SMeshInstanceSource& instance : m.maInstances)
                 instance.muVolume = 0;
         },
         [](const RenderObject& o) { EXPECT_EQ(nullptr, o.GetBoundingHierarchy()); }},
        {"hierarchy without tags", [](SRenderObjectSource& m) { m.maTags.clear(); },
         [](const RenderObject& o) { EXPECT_EQ(0u, o.GetHierarchy()->GetNumTags()); }},
        {"two selections set the bit", [](SRenderObjectSource& m) { m.maShaderData[1].muTextureCount = 2; },
         [](const RenderObject& o) { EXPECT_NE(0, o.GetStateBits() & RenderObject::kStateSeveralSelections); }},
        {"vertex count wraps at 16 bits",
         [](SRenderObjectSource& m) {
             // 40000 + 30000 = 70000 vertices do not fit in 16 bits and leave 70000 - 65536 =
             // 4464. The meshes are replaced too, because Model's second mesh names buffer 3,
             // which is gone.
             m.maVertexBuffers = {Vertices(40000), Vertices(30000)};
             m.maMeshes = {Triangle(1), Triangle(2)};
         },
         [](const RenderObject& o) { EXPECT_EQ(70000u - 65536u, o.GetNumVertices()); }},
        {"unique count as written", [](SRenderObjectSource& m) { m.miUniqueShaderData = 9; },
         [](const RenderObject& o) { EXPECT_EQ(9u, o.GetNumUniqueShaderData()); }},
        {"no instances", [](SRenderObjectSource& m) { m.maInstances.clear(); },
         [](const RenderObject& o) { EXPECT_EQ(0u, o.GetNumMeshInstances()); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SRenderObjectSource model = Model();
        c.edit(model);
        // Reads without a status, so the reader has to accept a null one while still returning the
        // object.
        ObjectPtr object = Read(WriteRenderObjectFile(model), nullptr);
        ASSERT_TRUE(object);
        c.check(*object);
    }
}

// The fixed part takes 20 bytes and the name adds its bare characters, with neither terminator nor
// padding: "Lid" makes 20 + 3 = 23.
TEST_F(RenderObjectFileTest, NamelessMeshInstanceRecordIsTwentyBytes)
{
    BigEndianWriter nameless, named;
    WriteMeshInstanceRecord(nameless, {1, 0, 0, 0, ""});
    WriteMeshInstanceRecord(named, {1, 0, 0, 0, "Lid"});
    EXPECT_EQ(20u, nameless.Size());
    EXPECT_EQ(23u, named.Size());
}

TEST_F(RenderObjectFileTest, HeaderMismatchReadsNoFurtherThanTheUnusedWord)
{
    const std::vector<uint8_t> good = WriteRenderObjectFile(Model());
    struct SCase
    {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    // The header is made of big-endian four-byte words, so offsets 7, 11 and 15 are the low bytes
    // of the second, third and fourth word, and changing one of them is enough to alter a small
    // value.
    const SCase cases[] = {
        {"magic", 0, 'X'},
        {"render-world type", 7, 'W'},
        {"first version 1", 11, 1},
        {"second version 20", 15, 20},
        {"second version 22", 15, 22},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        // Starts out as success, so the failure checked below must have been written by the
        // reader.
        Status status(Status::kSuccess, 0);
        unsigned int consumed = 0;
        EXPECT_FALSE(Read(bytes, &status, &consumed));
        EXPECT_EQ(Status::kFailure, status.Code());
        EXPECT_EQ(0u, status.Detail());
        // Five words of four bytes: the reader takes the whole header, its unused last word
        // included, and stops before the counts.
        EXPECT_EQ(20u, consumed);
    }
}

// Each damaged file fails through the asset handler, leaving no object and
// (under the sanitizers) no leak.
TEST_F(RenderObjectFileTest, DamagedFilesFailWholly)
{
    struct SCase
    {
        const char* name;
        std::function<void(SRenderObjectSource&)> edit;
    };
    // Most of these references are the first number past the end: Model has two meshes, two
    // volumes, two shader data, three vertex buffers, one texture and one property animation, all
    // numbered from 1, and two transforms indexed from 0. Hierarchy number 0 fails for a
    // standalone object, whereas a world's sectors are written with 0 and use the world's
    // hierarchy.
    const SCase cases[] = {
        {"unknown shader id", [](SRenderObjectSource& m) { m.maShaderData[1].muShaderId = 99; }},
        {"mesh beyond the file", [](SRenderObjectSource& m) { m.maInstances[2].muMesh = 3; }},
        {"instance without a mesh", [](SRenderObjectSource& m) { m.maInstances[0].muMesh = 0; }},
        {"bounding volume beyond the file", [](SRenderObjectSource& m) { m.maInstances[0].muVolume = 3; }},
        {"shader data beyond the file", [](SRenderObjectSource& m) { m.maInstances[1].muShaderData = 3; }},
        {"transform beyond the hierarchy", [](SRenderObjectSource& m) { m.maInstances[1].muTransform = 2; }},
        {"hierarchy never read", [](SRenderObjectSource& m) { m.miHierarchy = 0; }},
        {"vertex buffer beyond the file", [](SRenderObjectSource& m) { m.maMeshes[1].muVertexBuffer = 4; }},
        {"texture beyond the file", [](SRenderObjectSource& m) { m.maShaderData[1] = Lambert(2, 1); }},
        {"property animation beyond the file", [](SRenderObjectSource& m) { m.maShaderData[1].muPropertyAnim = 2; }},
        {"property animation with fewer tracks than names",
         [](SRenderObjectSource& m) { m.maPropertyAnims[0].maTargets.push_back("Texture.offset.offsetV"); }},
        {"more instances than the stream holds",
         [](SRenderObjectSource& m) { m.maInstances.resize(1); }}, // the count is patched below
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SRenderObjectSource model = Model();
        c.edit(model);
        std::vector<uint8_t> bytes = WriteRenderObjectFile(model);
        // Just the last case shrinks the list to one instance, so the size identifies it. The
        // count is the seventh word after the 20-byte header, at offset 44, and patching its top
        // byte turns 1 into 0x7F000001.
        if (model.maInstances.size() == 1)
            bytes[20 + 6 * 4] = 0x7F; // instance count 0x7F000001
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        // A pointer that is not null to begin with, so the null checked below must have been
        // stored by the handler on failure.
        void* asset = reinterpret_cast<void*>(1);
        EXPECT_FALSE(RenderObjectHandler::HandleAssetFn(stream, static_cast<unsigned int>(bytes.size()), asset));
        EXPECT_EQ(nullptr, asset);
        EXPECT_EQ(0, Mesh::LoadingManager.GetCount());
    }
}

// A huge instance count in a small record is refused from the bytes left,
// before a single instance is made (it once made all 655360 and freed them).
TEST_F(RenderObjectFileTest, InstanceCountBeyondTheRecordIsRefusedBeforeAllocating)
{
    SRenderObjectSource model = Model();
    model.maInstances.resize(1);
    std::vector<uint8_t> bytes = WriteRenderObjectFile(model);
    // Confirms that offset 47 really is the low byte of the count, so the patches below cannot
    // silently hit another field if the header or count table changes.
    ASSERT_EQ(1, bytes[20 + 6 * 4 + 3]);
    bytes[20 + 6 * 4 + 1] = 0x0A; // instance count 0xA0000
    bytes[20 + 6 * 4 + 3] = 0;
    // Has to exist before the read, since it collects the errors logged during its lifetime.
    QorvTest::LogCapture log;
    Status status(Status::kSuccess, 0);
    EXPECT_FALSE(Read(bytes, &status));
    EXPECT_FALSE(status.Succeeded());
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    ASSERT_FALSE(errors.empty());
    // The 24 bytes are the one record that was written: 20 fixed bytes and the four letters of
    // "Body". The patched bytes 00 0A 00 00 make the count 10 * 65536 = 655360.
    EXPECT_EQ("RenderObject: 655360 mesh instances cannot fit in the 24 bytes left", errors[0]);
}

TEST_F(RenderObjectFileTest, EveryShortenedFileFails)
{
    // The smallest scale whose triangles stay inside their buffers, which keeps the number of cuts
    // low. The uncut file is read first, so the failures that follow come from the cutting alone.
    const std::vector<uint8_t> good = WriteRenderObjectFile(Model(3));
    ASSERT_TRUE(Read(good, nullptr));
    // Every cut through the header, counts and the closing instances; a
    // stride through the records between keeps the run short.
    for (size_t length = 0; length < good.size(); length += (length < 64 || length + 40 > good.size()) ? 1 : 7)
    {
        Status status(Status::kSuccess, 0);
        ObjectPtr object = Read(std::vector<uint8_t>(good.begin(), good.begin() + long(length)), &status);
        EXPECT_FALSE(object) << "cut at " << length;
        EXPECT_FALSE(status.Succeeded()) << "cut at " << length;
    }
}

} // namespace
