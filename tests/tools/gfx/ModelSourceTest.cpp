// Readable model sources compiled into render-object files and read back by
// the engine's reader; malformed sources are refused with a message.
#include "tools/lib/gfx/ModelSource.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderObjectFile.h"
#include "engine/gfx/render/SkinData.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/shader/EnvMapShader.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/shader/ShimmerShader.h"
#include "engine/gfx/shader/UVAnimShader.h"
#include "tests/support/SourcePath.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

using json = nlohmann::json;
using namespace Qorv;

namespace {

// Two materials on one texture, a square of two triangles and a lone
// triangle on a child transform.
json Source()
{
    // A vertex is eight numbers: position, normal and texture coordinate. The second mesh leaves
    // out its name and bound, so both are optional. Tests change this model by path, such as
    // /meshes/0/triangles/1/2, so reordering its arrays changes what they test.
    return json::parse(R"({
      "transforms": [{"parent": -1}, {"parent": 0, "translation": [0, 1, 0]}],
      "bounds": [{"transform": 0, "centre": [0, 0.5, 0], "radius": 1}],
      "materials": [{"texture": "Coin", "diffuse": [255, 200, 0, 255]}, {"texture": "Coin"}],
      "meshes": [
        {"name": "Square", "material": 0, "transform": 0, "bound": 0,
         "vertices": [[0, 0, 0, 0, 0, 1, 0, 0], [1, 0, 0, 0, 0, 1, 1, 0], [1, 1, 0, 0, 0, 1, 1, 1], [0, 1, 0, 0, 0, 1, 0, 1]],
         "triangles": [[0, 1, 2], [0, 2, 3]]},
        {"material": 1, "transform": 1,
         "vertices": [[0, 0, 0, 0, 1, 0, 0, 0], [2, 0, 0, 0, 1, 0, 1, 0], [0, 0, 2, 0, 1, 0, 0, 1]],
         "triangles": [[0, 1, 2]]}]})");
}

// Two bones up a chain of three transforms; the middle vertex is shared half
// and half.
json SkinnedSource()
{
    // After the eight usual numbers come pairs of bone and weight. The bone counts within the
    // mesh's own "bones" list, not among the transforms: bone 0 is transform 1 at height 1, and
    // bone 1 is transform 2 at height 2. The last vertex gives each of them 0.5.
    return json::parse(R"({
      "transforms": [{"parent": -1}, {"parent": 0, "translation": [0, 1, 0]},
                     {"parent": 1, "translation": [0, 1, 0]}],
      "materials": [{"texture": "Beacon"}],
      "meshes": [
        {"material": 0, "transform": 0, "bones": [1, 2],
         "vertices": [[0, 1, 0, 0, 0, 1, 0, 0, 0, 1], [0, 2, 0, 0, 0, 1, 1, 0, 1, 1],
                      [0, 1.5, 0, 0, 0, 1, 0, 1, 0, 0.5, 1, 0.5]],
         "triangles": [[0, 1, 2]]}]})");
}

// Sets up the registries that reading a model back relies on: properties, animations and shaders.
// They are global and outlive a single test.
struct ModelSourceTest : testing::Test
{
    void SetUp() override
    {
        PropertyFactory::Init();
        CoreProperties::Init();
        GfxProperties::Init();
        // SetUp runs before each test, so animations and shaders are initialised only if an
        // earlier test has not done so; one registered shader stands for the whole set.
        if (!AnimFactory::IsInitialized())
            AnimFactory::Init(nullptr);
        if (!ShaderFactory::IsRegistered(LambertShader::kId))
            Shaders::Init(nullptr);
    }
};

TEST_F(ModelSourceTest, CompiledModelReadsBackWithItsMeshesAndMaterials)
{
    std::string error;
    // An empty result is how the compiler reports failure, with the reason in error.
    std::vector<uint8_t> bytes = Tools::CompileModel(Source(), error);
    ASSERT_FALSE(bytes.empty()) << error;
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    RenderObject* object = RenderObjectFile::Read(stream, nullptr);
    ASSERT_NE(nullptr, object);
    // The reader must end exactly at the last byte; a rest would mean that compiler and reader
    // disagree about the layout.
    EXPECT_EQ(bytes.size(), stream.GetPosition());
    // Four vertices of the square and three of the triangle.
    EXPECT_EQ(7u, object->GetNumVertices());
    // Both materials use the texture "Coin", yet each must keep shader data of its own.
    EXPECT_EQ(2u, object->GetNumUniqueShaderData());
    EXPECT_EQ(2u, object->GetHierarchy()->GetNumTransforms());
    ASSERT_NE(nullptr, object->GetBoundingHierarchy());
    // The source's bound has radius 1, and its transform has no scale to change that.
    EXPECT_FLOAT_EQ(1.0f, object->GetBoundingHierarchy()->GetBoundingVolume(0)->GetComposedSphere().mfRadius);
    ASSERT_EQ(2u, object->GetNumMeshInstances());
    auto instances = [&](unsigned int i) { return object->GetMeshInstance(i); };
    EXPECT_EQ(1u, instances(1)->GetTransformIndex());
    for (unsigned int i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, instances(i)->GetShaderData());
        EXPECT_EQ(LambertShader::kId, instances(i)->GetShaderData()->GetId());
    }
    EXPECT_NE(instances(0)->GetShaderData(), instances(1)->GetShaderData());
    EXPECT_EQ(4u, instances(0)->GetMesh()->GetVertexBuffer()->GetNumVertices());
    // The reader hands the object over to its caller, so each test deletes what it has read.
    delete object;
}

TEST_F(ModelSourceTest, MalformedSourcesAreRefused)
{
    // Each edit is a JSON pointer into Source() and the value to put there. The first turns the
    // corner index 3 into 9 in a mesh whose vertices are numbered 0 to 3. The last makes the root
    // its own parent, where -1 marks a root.
    const char* edits[][2] = {
        {"/meshes/0/triangles/1/2", "9"},   // vertex beyond the mesh
        {"/meshes/1/material", "2"},        // material beyond the list
        {"/meshes/1/transform", "5"},       // transform beyond the hierarchy
        {"/meshes/0/vertices/1", "[1, 0]"}, // a vertex short of numbers
        {"/transforms/0/parent", "0"},      // a parent not before its child
    };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE(edit[0]);
        // A fresh copy for each round, so the model holds one fault at a time and a refusal can
        // only come from that edit.
        json source = Source();
        source[json::json_pointer(edit[0])] = json::parse(edit[1]);
        std::string error;
        EXPECT_TRUE(Tools::CompileModel(source, error).empty());
        EXPECT_FALSE(error.empty());
    }
}

// Bones bind where their chain of translations puts them: with the top bone
// moved 3 sideways, its vertex moves 3 and the shared one half as far.
TEST_F(ModelSourceTest, SkinnedMeshesBindTheirBonesAndKeepTheirWeights)
{
    std::string error;
    std::vector<uint8_t> bytes = Tools::CompileModel(SkinnedSource(), error);
    ASSERT_FALSE(bytes.empty()) << error;
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    RenderObject* object = RenderObjectFile::Read(stream, nullptr);
    ASSERT_NE(nullptr, object);
    const Mesh* mesh = object->GetMeshInstance(0)->GetMesh();
    ASSERT_TRUE(mesh->GetFlags() & Mesh::kFlagSkinned);
    // The mesh's bone list is kept in its order, so bone 0 still means transform 1 and bone 1
    // transform 2.
    ASSERT_EQ(2u, mesh->GetBoneCount());
    EXPECT_EQ(1u, mesh->GetBoneTransformIndices()[0]);
    EXPECT_EQ(2u, mesh->GetBoneTransformIndices()[1]);
    EXPECT_TRUE(mesh->HasSkinNormals());
    // Set by the vertex with the most pairs, the shared one with two.
    EXPECT_EQ(2u, mesh->GetSkinData()->GetWeightsPerVertex());

    // Model-space poses of the two bones, with the translation in row 3. Bone 0 stays at its rest
    // place (0, 1, 0), while bone 1 goes from (0, 2, 0) to (3, 2, 0).
    Matrix4 posed[2] = {Matrix4::IDENTITY, Matrix4::IDENTITY};
    posed[0](3, 1) = 1.0f;
    posed[1](3, 0) = 3.0f;
    posed[1](3, 1) = 2.0f;
    // The mesh's own matrix takes a vertex from model space into the bone's space, and the pose
    // then takes it back out. For the unmoved bone the two cancel. The products go into an array
    // shared by all meshes, so it must be filled before DoSkin.
    for (int bone = 0; bone < 2; ++bone)
        MatrixMult(Mesh::sgBoneMatrixArray[bone], mesh->GetBoneMatrices()[bone], posed[bone]);
    alignas(32) float out[64] = {};
    float* cursor = out;
    ASSERT_GT(mesh->DoSkin(cursor), 0u);
    // The shared vertex starts at (0, 1.5, 0). Bone 0 leaves it there and bone 1 takes it to (3,
    // 1.5, 0), so equal weights give (1.5, 1.5, 0).
    const float expected[3][3] = {{0, 1, 0}, {3, 2, 0}, {1.5f, 1.5f, 0}};
    // The output has six floats for each vertex, the position and then the normal; only the first
    // three are compared.
    for (int v = 0; v < 3; ++v)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(out[6 * v + axis], expected[v][axis], 1e-5f) << "vertex " << v << " axis " << axis;
    delete object;
}

TEST_F(ModelSourceTest, MalformedSkinsAreRefused)
{
    // The pair naming bone 2 fails although transform 2 exists, because the mesh lists just two
    // bones, 0 and 1. The vertex with five pairs fails by their number alone, as its weights still
    // add up to 1.
    const char* edits[][2] = {
        {"/meshes/0/bones/1", "3"},                                 // bone beyond the transforms
        {"/meshes/0/bones", "[]"},                                  // no bones
        {"/meshes/0/vertices/0", "[0, 1, 0, 0, 0, 1, 0, 0, 2, 1]"}, // bone beyond the mesh's
        {"/meshes/0/vertices/0", "[0, 1, 0, 0, 0, 1, 0, 0]"},       // no pair
        {"/meshes/0/vertices/0", "[0, 1, 0, 0, 0, 1, 0, 0, 0]"},    // half a pair
        {"/meshes/0/vertices/0", "[0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0]"}, // five pairs
    };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE(edit[0]);
        json source = SkinnedSource();
        source[json::json_pointer(edit[0])] = json::parse(edit[1]);
        std::string error;
        EXPECT_TRUE(Tools::CompileModel(source, error).empty());
        EXPECT_FALSE(error.empty());
    }
}

// Code finds a bone by its tag through the hierarchy's lookup: the tagged
// transform's index, -1 for a tag no transform carries.
TEST_F(ModelSourceTest, TaggedTransformsAreFoundByTheirTags)
{
    // Transform 0 stays without a tag, so that a lookup can be shown to tell tags from indices.
    json source = SkinnedSource();
    // The tags run against the order of the indices: transform 2 has 111 and transform 1 has -4. A
    // lookup that returned a position in sorted order would be caught.
    source["transforms"][2]["tag"] = 111;
    source["transforms"][1]["tag"] = -4; // any whole number
    std::string error;
    std::vector<uint8_t> bytes = Tools::CompileModel(source, error);
    ASSERT_FALSE(bytes.empty()) << error;
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    RenderObject* object = RenderObjectFile::Read(stream, nullptr);
    ASSERT_NE(nullptr, object);
    const TransformHierarchy* hierarchy = object->GetHierarchy();
    EXPECT_EQ(2u, hierarchy->GetNumTags());
    EXPECT_EQ(2, hierarchy->LookupTransformIndex(111));
    EXPECT_EQ(1, hierarchy->LookupTransformIndex(-4));
    EXPECT_EQ(-1, hierarchy->LookupTransformIndex(0)) << "an untagged transform is not found by its index";
    // One below an existing tag, to show that only an exact match counts.
    EXPECT_EQ(-1, hierarchy->LookupTransformIndex(110));
    delete object;

    // A string, a fraction, and 2 to the power of 32, which is a whole number but too large for a
    // 32-bit tag.
    const char* bad[] = {R"("111")", "1.5", "4294967296"};
    for (const char* tag : bad)
    {
        SCOPED_TRACE(tag);
        // Overwrites the tag of transform 1 only; transform 2 keeps 111, which the repeated-tag
        // case below relies on.
        source["transforms"][1]["tag"] = json::parse(tag);
        EXPECT_TRUE(Tools::CompileModel(source, error).empty());
        EXPECT_FALSE(error.empty());
    }
    source["transforms"][1]["tag"] = 111;
    EXPECT_TRUE(Tools::CompileModel(source, error).empty()) << "a repeated tag would hide a bone";
    // The message must name the repeated tag so that it can be found in the source.
    EXPECT_NE(std::string::npos, error.find("111")) << error;
}

// Fixes the matrix convention: row i holds where axis i goes, and row 3 the translation.
TEST_F(ModelSourceTest, ATransformsTurnIsItsAxesRowByRow)
{
    json source = Source();
    // A quarter turn about y: x goes to -z and z to x; the translation stays.
    source["transforms"][1]["rotation"] = json::parse("[[0, 0, -1], [0, 1, 0], [1, 0, 0]]");
    std::string error;
    std::vector<uint8_t> bytes = Tools::CompileModel(source, error);
    ASSERT_FALSE(bytes.empty()) << error;
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    RenderObject* object = RenderObjectFile::Read(stream, nullptr);
    ASSERT_NE(nullptr, object);
    // A reference into the object, so all checks on it come before the delete.
    const Matrix4& local = *object->GetHierarchy()->GetTransform(1)->GetLocalMatrix();
    // If rows and columns were swapped, the signs here and at (2, 0) would change places, so the
    // two checks together tell a turn from its opposite.
    EXPECT_FLOAT_EQ(-1.0f, local(0, 2));
    EXPECT_FLOAT_EQ(1.0f, local(1, 1));
    EXPECT_FLOAT_EQ(1.0f, local(2, 0));
    EXPECT_FLOAT_EQ(0.0f, local(2, 2));
    EXPECT_FLOAT_EQ(1.0f, local(3, 1));
    delete object;

    // Too few rows, rows that are too short, and a value that is no array.
    for (const char* bad : {"[[1, 0, 0], [0, 1, 0]]", "[[1, 0], [0, 1], [0, 0]]", "\"turn\""})
    {
        SCOPED_TRACE(bad);
        source["transforms"][1]["rotation"] = json::parse(bad);
        EXPECT_TRUE(Tools::CompileModel(source, error).empty());
        EXPECT_NE(std::string::npos, error.find("rotation")) << error;
    }
}

} // namespace

// One model carries a uvanim and an envmap material first; its second material is then replaced by
// a shimmer and last by an unknown shader.
TEST_F(ModelSourceTest, AnimatedEnvironmentMappedAndShimmerMaterialsReadBack)
{
    json source = Source();
    // The track runs from value 0 at time 0 to value 2 at time 4, the full duration.
    source["materials"][0] = json::parse(R"({"texture": "Coin", "shader": "uvanim", "repeat": [2, 1],
        "animation": {"duration": 4, "tracks": [{"target": "Texture.rotateUV.rotateUV", "keys": [[0, 0], [4, 2]]}]}})");
    source["materials"][1] =
        json::parse(R"({"texture": "Coin", "shader": "envmap", "envMap": "Sky", "shininess": 0.75})");
    std::string error;
    std::vector<uint8_t> bytes = Tools::CompileModel(source, error);
    ASSERT_FALSE(bytes.empty()) << error;
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    RenderObject* object = RenderObjectFile::Read(stream, nullptr);
    ASSERT_NE(nullptr, object);

    // The cast gives null if the reader made another kind of shader data, so it checks the type as
    // well as giving access to the fields.
    auto* uv = dynamic_cast<SingleTextureUVAnimShaderData*>(object->GetMeshInstance(0)->GetShaderData());
    ASSERT_NE(nullptr, uv);
    EXPECT_EQ(2.0f, uv->mfRepeatU);
    ASSERT_NE(nullptr, uv->GetPropertyAnim());
    // The argument is a fraction of the duration: 0.5 is time 2, halfway between the keys, where
    // the value is 1. Setting the time also writes the value into the shader data's rotation
    // field, which is read next.
    uv->GetPropertyAnim()->SetAnimTimePercent(0.5f);
    EXPECT_FLOAT_EQ(1.0f, uv->mfRotation);

    auto* env = dynamic_cast<DualTextureEnvMapShaderData*>(object->GetMeshInstance(1)->GetShaderData());
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(0.75f, env->mfShininess);
    // The material names two textures, "Coin" and "Sky", but the environment map does not count as
    // a selection.
    EXPECT_EQ(1u, env->GetNumTextureSelections());
    delete object;

    // A shimmer material needs no texture. The negative speed shows that the sign is kept.
    source["materials"][1] = json::parse(R"({"shader": "shimmer", "scrollSpeed": [0.5, -0.25], "warpStrength": 2})");
    bytes = Tools::CompileModel(source, error);
    ASSERT_FALSE(bytes.empty()) << error;
    // bytes has been assigned anew, so a second stream is opened on it instead of going on with
    // the first.
    MemSerialData shimmerStream;
    shimmerStream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    object = RenderObjectFile::Read(shimmerStream, nullptr);
    ASSERT_NE(nullptr, object);
    auto* haze = dynamic_cast<ShimmerShaderData*>(object->GetMeshInstance(1)->GetShaderData());
    ASSERT_NE(nullptr, haze);
    EXPECT_EQ(0.5f, haze->mfScrollSpeedU);
    EXPECT_EQ(-0.25f, haze->mfScrollSpeedV);
    EXPECT_EQ(2.0f, haze->mfWarpStrength);
    delete object;

    // Only the shader's name changes, and the message must repeat the unknown name.
    source["materials"][1]["shader"] = "chrome";
    EXPECT_TRUE(Tools::CompileModel(source, error).empty());
    EXPECT_NE(std::string::npos, error.find("chrome")) << error;
}

// The demo's Coin has a turning face and an environment-mapped back and rim;
// the Beacon's column carries a band whose texture scrolls around it.
TEST_F(ModelSourceTest, DemoCoinAndBeaconCompileWithTheirAnimatedAndShinyMaterials)
{
    // What one demo model must show: its file, the exact set of shader ids, and one animated value
    // at half time.
    struct Case
    {
        const char* file;
        std::set<uint32_t> ids;
        const char* animated; // the uvanim instance's name
        // A pointer to member, because each model animates a different float: the coin its
        // rotation, the beacon its horizontal offset.
        float SingleTextureUVAnimShaderData::*field;
        float halfway;
    };
    // Halfway through, the coin has made half a turn, pi in radians, and the beacon's band has
    // moved by half a texture width.
    const Case cases[] = {
        {"coin.model.json", {2, 3}, "Coin", &SingleTextureUVAnimShaderData::mfRotation, 3.14159265f},
        {"beacon.model.json", {LambertShader::kId, 2}, "Band", &SingleTextureUVAnimShaderData::mfOffsetU, 0.5f},
    };
    // The path starts from this source file's place in the tree and climbs three directories to
    // reach the data.
    const std::filesystem::path models =
        std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path() / "../../../data/disc/models";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::ifstream in(models / c.file);
        ASSERT_TRUE(in) << "cannot open " << c.file;
        std::string error;
        std::vector<uint8_t> bytes = Tools::CompileModel(json::parse(in), error);
        ASSERT_FALSE(bytes.empty()) << error;
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        RenderObject* object = RenderObjectFile::Read(stream, nullptr);
        ASSERT_NE(nullptr, object);
        // A set, so several meshes may share a shader, while one unexpected shader still breaks
        // the comparison below.
        std::set<uint32_t> ids;
        SingleTextureUVAnimShaderData* animated = nullptr;
        for (unsigned int i = 0; i < object->GetNumMeshInstances(); ++i)
        {
            ShaderData* data = object->GetMeshInstance(i)->GetShaderData();
            ASSERT_NE(nullptr, data);
            ids.insert(data->GetId());
            if (auto* env = dynamic_cast<DualTextureEnvMapShaderData*>(data))
            {
                EXPECT_GT(env->mfShininess, 0.0f);
                EXPECT_EQ(1u, env->GetNumTextureSelections()); // the base; the map is counted apart
            }
            // A mesh need not have a name, and a std::string must not be made from a null pointer.
            const char* name = object->GetMeshInstance(i)->GetName();
            if (name && std::string(name) == c.animated)
                animated = dynamic_cast<SingleTextureUVAnimShaderData*>(data);
        }
        EXPECT_EQ(c.ids, ids);
        // Stays null if no mesh has the expected name, or if the named mesh has another kind of
        // shader.
        ASSERT_NE(nullptr, animated);
        ASSERT_NE(nullptr, animated->GetPropertyAnim());
        animated->GetPropertyAnim()->SetAnimTimePercent(0.5f);
        EXPECT_NEAR(c.halfway, animated->*c.field, 1e-4f);
        delete object;
    }
}

// The alien's model: its tagged bones sit where a standing figure facing +z
// has them (the left hand on +x), and one skinned mesh spans 0 to 1.8 in height.
TEST_F(ModelSourceTest, DemoAlienFindsItsBonesByTag)
{
    std::ifstream in(std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path() /
                     "../../../data/disc/models/zeth.model.json");
    ASSERT_TRUE(in);
    std::string error;
    std::vector<uint8_t> bytes = Tools::CompileModel(json::parse(in), error);
    ASSERT_FALSE(bytes.empty()) << error;
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    RenderObject* object = RenderObjectFile::Read(stream, nullptr);
    ASSERT_NE(nullptr, object);
    const TransformHierarchy* hierarchy = object->GetHierarchy();
    // Reads one coordinate of a tagged bone in model space. Elements 12 to 14 of the composed
    // matrix are its translation, so axis 0 is x and 1 is y. For an unknown tag the index is -1;
    // the check records the failure and 0 is returned, so that -1 is never turned into a huge
    // unsigned index.
    auto at = [&](int tag, int axis) {
        const int index = hierarchy->LookupTransformIndex(tag);
        EXPECT_GE(index, 0) << "tag " << tag;
        return index < 0 ? 0.0f : hierarchy->GetTransform(unsigned(index))->GetComposedMatrix().m[12 + axis];
    };
    // Tags 101, 102 and 103 are the head, the back and the waist, which must follow each other
    // from top to bottom.
    const float head = at(101, 1), back = at(102, 1), waist = at(103, 1);
    EXPECT_GT(head, back);
    EXPECT_GT(back, waist);
    EXPECT_GT(at(110, 0), 0.0f) << "left hand";
    EXPECT_LT(at(111, 0), 0.0f) << "right hand";
    // The arms hang down, so the left hand ends below the waist.
    EXPECT_LT(at(110, 1), waist);
    ASSERT_EQ(1u, object->GetNumMeshInstances());
    const Mesh* mesh = object->GetMeshInstance(0)->GetMesh();
    EXPECT_TRUE(mesh->GetFlags() & Mesh::kFlagSkinned);
    EXPECT_GE(mesh->GetBoneCount(), 10u);
    ASSERT_NE(nullptr, mesh->GetBoundingBox());
    // The feet stand on height 0, so the model can be placed by its origin on the ground.
    EXPECT_NEAR(0.0f, mesh->GetBoundingBox()->mMin.y, 1e-4f);
    EXPECT_NEAR(1.8f, mesh->GetBoundingBox()->mMax.y, 1e-4f);
    delete object;
}

// The alien's shields are two translucent half shells, one in front (+z) and
// one behind; its jetpack's two nozzles hang below the pack on bones tagged
// 150 (left, +x) and 151 (right).
TEST_F(ModelSourceTest, DemoShieldsAreTranslucentHalvesAndTheJetpacksNozzlesAreTagged)
{
    // Compiles and reads one demo model, giving the caller the object to delete, or null on
    // failure. It uses EXPECT because the ASSERT macros return without a value, which a function
    // with a result does not allow; the early returns take their place.
    auto compile = [](const char* file) -> RenderObject* {
        std::ifstream in(std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path() /
                         "../../../data/disc/models" / file);
        EXPECT_TRUE(in) << file;
        if (!in)
            return nullptr;
        std::string error;
        std::vector<uint8_t> bytes = Tools::CompileModel(json::parse(in), error);
        EXPECT_FALSE(bytes.empty()) << file << ": " << error;
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        // An empty result is not passed to the reader. The bytes end with this call, while the
        // object is used after it.
        return bytes.empty() ? nullptr : RenderObjectFile::Read(stream, nullptr);
    };
    // The sign picks the side: 1 for the shell from z = 0 to 1, and -1 for the one from -1 to 0.
    const struct
    {
        const char* file;
        float sign; // of z on the shell
    } shells[] = {{"shield_front.model.json", 1.0f}, {"shield_back.model.json", -1.0f}};
    for (const auto& shell : shells)
    {
        SCOPED_TRACE(shell.file);
        RenderObject* object = compile(shell.file);
        ASSERT_NE(nullptr, object);
        ASSERT_EQ(1u, object->GetNumMeshInstances());
        auto* material = dynamic_cast<LambertShaderData*>(object->GetMeshInstance(0)->GetShaderData());
        ASSERT_NE(nullptr, material);
        EXPECT_TRUE(material->IsTransparent());
        const AxisAlignedBox* box = object->GetMeshInstance(0)->GetMesh()->GetBoundingBox();
        ASSERT_NE(nullptr, box);
        // The flat side is the lower z limit of the front shell and the upper one of the back
        // shell. The next check takes the opposite limit and expects 1 or -1 there.
        EXPECT_NEAR(0.0f, shell.sign > 0 ? box->mMin.z : box->mMax.z, 1e-4f) << "a half, open at z = 0";
        EXPECT_NEAR(shell.sign, shell.sign > 0 ? box->mMax.z : box->mMin.z, 1e-3f);
        delete object;
    }

    RenderObject* jetpack = compile("jetpack.model.json");
    ASSERT_NE(nullptr, jetpack);
    const TransformHierarchy* hierarchy = jetpack->GetHierarchy();
    const int left = hierarchy->LookupTransformIndex(150), right = hierarchy->LookupTransformIndex(151);
    // Above 0 and not just found: this rules out -1 for a missing tag and also the root, since a
    // nozzle needs a bone of its own.
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    // These point into the object's matrices and are valid only until the delete below. Elements
    // 12 and 13 are x and y.
    const float* l = hierarchy->GetTransform(unsigned(left))->GetComposedMatrix().m;
    const float* r = hierarchy->GetTransform(unsigned(right))->GetComposedMatrix().m;
    EXPECT_GT(l[12], 0.0f);
    EXPECT_LT(r[12], 0.0f);
    EXPECT_LT(l[13], 0.0f) << "below the pack";
    EXPECT_FALSE(dynamic_cast<LambertShaderData*>(jetpack->GetMeshInstance(0)->GetShaderData())->IsTransparent());
    delete jetpack;
}
