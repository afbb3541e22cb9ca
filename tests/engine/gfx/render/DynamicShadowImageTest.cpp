// A cube hovering over a grey floor, its projected shadow drawn headless:
// the raster made in the frame's corner and copied out, then projected onto
// the floor's receiver triangles. The frame is cleared to black, so a raster
// that kept the clear colour would shadow the whole floor.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/DynamicShadow.h"
#include "engine/gfx/render/DynamicShadowPhysicsInterface.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

namespace Gx = Qorv::Gx;
using namespace Qorv;

namespace {

constexpr float kFloor = 6.0f; // half side of the floor square at y = 0

// The floor as the proxy would hand it over: two triangles.
struct FloorProxy : DynamicShadowPhysicsInterface
{
    // Starts true and is cleared by the first DumpCollisionTriangles, so TriListChanged asks for
    // one fetch of the triangles and then reports a static floor.
    bool changed = true;
    // Must agree with the number of triangles DumpCollisionTriangles writes when maxTriangles
    // allows it.
    unsigned int GetTriangleCollisionCount() const override { return 2; }
    void SetPositionKeyframe(float, const Vector3&) override {}
    void SetPosition(const Vector3&) override {}
    void ResetVelocity() override {}
    void SetRotation(const Quat&) override {}
    void SetDimensions(const Vector3&) override {}
    void SetMaxAngle(float) override {}
    // Solves start.y + t * direction.y = 0 for the plane y = 0, whose extent is not limited to
    // kFloor here. From (0, 2, 0) along (0.5, -0.866, 0), t is 2.31 and the hit is (1.15, 0, 0).
    // Since t counts multiples of direction, comparing it with length assumes a unit direction.
    bool CastRay(const Vector3& start, const Vector3& direction, float length, Vector3& hit) override
    {
        // Level and rising rays are turned away first, which also keeps the division from seeing a
        // zero direction.y. On a miss, hit is left untouched.
        if (!(direction.y < 0.0f) || -start.y / direction.y > length)
            return false;
        hit = start + direction * (-start.y / direction.y);
        return true;
    }
    void DumpCollisionTriangles(void* buffer, unsigned int vertexStride, unsigned int triangleStride,
                                unsigned int maxTriangles) override
    {
        const float corners[2][3][2] = {{{-kFloor, -kFloor}, {-kFloor, kFloor}, {kFloor, kFloor}},
                                        {{-kFloor, -kFloor}, {kFloor, kFloor}, {kFloor, -kFloor}}};
        for (unsigned int t = 0; t < 2 && t < maxTriangles; ++t)
            for (unsigned int c = 0; c < 3; ++c)
            {
                // Both strides are in bytes, hence the char pointer arithmetic: vertex 2 of
                // triangle 1 starts at triangleStride + 2 * vertexStride. Four floats are written
                // there, so a vertex needs room for x, y, z and a w of 1.
                float* v = reinterpret_cast<float*>(static_cast<char*>(buffer) + t * triangleStride + c * vertexStride);
                v[0] = corners[t][c][0];
                v[1] = 0.0f;
                v[2] = corners[t][c][1];
                v[3] = 1.0f;
            }
        changed = false;
    }
    bool TriListChanged() const override { return changed; }
    void Update() override {}
    void Enable() override {}
    void Disable() override {}
    bool StartCollection() override { return true; }
    void EndCollection() override {}
};

// A cube of half side 1: twenty-four white vertices, one quads draw.
Mesh* MakeCube()
{
    Tools::SVertexBufferSource source;
    // The middle attribute is marked absent, so each vertex below supplies four values: three for
    // the position and one packed colour.
    source.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}, {0, 3, false}, {VERTEX_DATA_RGBA8, 1, true}};
    // Each row holds a face's outward normal and two edge axes whose cross product is that normal,
    // so walking the signs in order goes round every face the same way. A corner is normal + s[0]
    // * first axis + s[1] * second axis: row 0 with (-1, -1) gives (1, -1, -1).
    const float faces[6][3][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                  {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& face : faces)
        for (const auto& s : signs)
        {
            std::vector<double> vertex;
            for (int axis = 0; axis < 3; ++axis)
                vertex.push_back(face[0][axis] + s[0] * face[1][axis] + s[1] * face[2][axis]);
            // A double holds every 32-bit integer exactly, so the packed white survives the trip.
            vertex.push_back(double(0xFFFFFFFFu));
            source.maVertices.push_back(vertex);
        }
    Tools::SDisplayListDraw draw;
    draw.muPrimitive = 4;
    // One index for each of the two present attributes, position and colour. Taken in order,
    // entries 0 to 3 form the first face, 4 to 7 the second.
    for (uint16_t i = 0; i < 24; ++i)
        draw.maVertices.push_back({i, i});

    // The loading managers have to exist before the buffer is pushed onto one, and stay up until
    // the mesh record that refers to the buffer by number has been read.
    GfxFileUtil::CreateLoadingManagers();
    Tools::BigEndianWriter vertices;
    Tools::WriteVertexBufferRecord(vertices, source);
    std::vector<uint8_t> bytes = vertices.Data();
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    const bool read = buffer->Read(&stream, nullptr) && VertexBuffer::LoadingManager.PushBack(buffer);
    Tools::SMeshSource meshSource;
    meshSource.muVertexBuffer = 1;
    meshSource.maDisplayList = Tools::EncodeDisplayList({draw}, {2, 2});
    Tools::BigEndianWriter record;
    Tools::WriteMeshRecord(record, meshSource);
    // The first stream was opened on this vector's storage, which the assignment may replace, so
    // the vertex record has to be read before this point.
    bytes = record.Data();
    MemSerialData meshStream;
    meshStream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    Mesh* mesh = Mesh::Create();
    // A failed buffer read skips the mesh read, yet the clean-up below still runs on both
    // outcomes.
    const bool meshRead = read && mesh->Read(&meshStream, nullptr);
    GfxFileUtil::DestroyLoadingManagers();
    VertexFormatManager::ResolveAllFormats();
    // On failure the new mesh's reference is dropped here and the caller gets null; on success the
    // caller receives that reference and must release it.
    if (!meshRead)
    {
        mesh->RemoveRef();
        return nullptr;
    }
    return mesh;
}

// SetUp builds one caster, one shadow and one camera per test, and Run may be called repeatedly on
// them, so the shadow's state carries over from one Run to the next.
struct DynamicShadowImageTest : QorvTest::RenderImageTest
{
    QorvTest::CameraPtr mpView;
    RenderObject* mpCaster = nullptr;
    Matrix4 mWorld = Matrix4::IDENTITY;
    std::unique_ptr<DynamicShadow> mpShadow;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be checked
        // before the device is used.
        if (IsSkipped())
            return;
        StartRenderContext();
        Gx::SetCurrentMtx(0);
        DynamicShadowResManager::Initialize();
        ASSERT_TRUE(DynamicShadowResManager::Allocate(1));
        ASSERT_TRUE(DynamicShadowResManager::InitializeRes(0, 128, 120));

        Mesh* cube = MakeCube();
        ASSERT_NE(cube, nullptr);
        mpCaster = new RenderObject();
        ASSERT_TRUE(mpCaster->AllocateMeshes(1));
        mpCaster->GetMeshInstance(0)->SetMesh(cube);
        cube->RemoveRef();
        BoundingHierarchy* bounds = BoundingHierarchy::Create();
        ASSERT_TRUE(bounds->Allocate(1));
        Sphere sphere;
        // The cube's corners lie sqrt(3) = 1.732 from its centre, just inside this radius.
        sphere.mfRadius = 1.75f;
        bounds->GetBoundingVolume(0)->SetLocalSphere(sphere);
        bounds->GetBoundingVolume(0)->SetValidLocalSphere(true);
        bounds->UpdateAll();
        mpCaster->SetBoundingHierarchy(bounds);
        bounds->RemoveRef();
        mWorld(3, 1) = 2.0f; // hovering, its bottom 1 above the floor
        mpCaster->SetMatrix(&mWorld);

        mpShadow = std::make_unique<DynamicShadow>();
        mpShadow->Initialize(128, 120);
        mpShadow->AddShadowCaster(mpCaster);
        mpShadow->SetPhysicsInterface(new FloorProxy());
        mpShadow->SetFrameSkip(1);

        // Looking down at the floor from the side and above.
        mpView.reset(Camera::Create());
        mpView->SetPosition(Vector3(0, 9, -9));
        // A direction, not a target: from (0, 9, -9) it meets the floor at the origin after 12.7
        // units, well between the clip planes.
        mpView->SetAt(Vector3(0, -0.70710677f, 0.70710677f));
        mpView->SetUp(Vector3(0, 0.70710677f, 0.70710677f));
        mpView->SetLeft(Vector3(1, 0, 0));
        mpView->SetHorizFov(1.0471976f);
        mpView->SetAspectRatio(4.0f / 3.0f);
        mpView->SetClipPlane(Camera::Near, 1.0f);
        mpView->SetClipPlane(Camera::Far, 100.0f);
        mpView->SetViewport(Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        // Also runs after a failed assertion in SetUp, when these pointers may still be null,
        // which reset and delete accept. The shadow goes before the caster it was given, and both
        // before the resource manager shuts down.
        mpShadow.reset();
        delete mpCaster;
        mpView.reset();
        DynamicShadowResManager::Shutdown();
        RestoreStartUpStage();
        StopRenderContext();
    }

    // Frames as the game draws them: the shadow's raster first, then the
    // view's floor and the receivers over it. The last frame is returned.
    std::vector<uint8_t> Run(const Vector3& light, int frames)
    {
        mpShadow->SetLightDirection(light);
        mpShadow->Enable();
        for (int frame = 0; frame < frames; ++frame)
        {
            Gx::SetCopyClear(0, 0, 0, 255);
            Gx::CopyDisp(true);
            mpShadow->PrePhysicsUpdate(1.0f / 60.0f);
            mpShadow->PostPhysicsUpdate();
            // Only one resource was allocated, so it is requested just when the shadow holds none.
            if (!mpShadow->HasRes())
                mpShadow->AcquireRes();
            mpShadow->PostCullUpdate();

            // The floor's vertices are already in world space.
            mpContext->SetWorldMatrix(Matrix4::IDENTITY);
            mpView->Begin();
            mpContext->DispatchState(true); // the view's scissor, as the scene's first draw sends it
            Gx::SetZMode(true, Gx::kCompareLEqual, true);
            Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
            Gx::SetCullMode(Gx::kCullNone);
            // Untextured and unblended, the floor shows its plain vertex colour, so an unshadowed
            // pixel reads exactly the 200 the tests compare with.
            Gx::SetTexture(nullptr);
            const Gx::Vertex a{-kFloor, 0, -kFloor, 0, 0, {200, 200, 200, 255}};
            const Gx::Vertex b{-kFloor, 0, kFloor, 0, 0, {200, 200, 200, 255}};
            const Gx::Vertex c{kFloor, 0, kFloor, 0, 0, {200, 200, 200, 255}};
            const Gx::Vertex d{kFloor, 0, -kFloor, 0, 0, {200, 200, 200, 255}};
            // The same corners and diagonal as FloorProxy hands out, so the receivers coincide
            // with the drawn floor. The cube itself is not drawn in this view and cannot hide the
            // floor pixels being sampled.
            const Gx::Vertex first[3] = {a, b, c};
            const Gx::Vertex second[3] = {a, c, d};
            Gx::DrawTriangle(first);
            Gx::DrawTriangle(second);
            mpShadow->Render();
            mpView->End();
        }
        // Each pass through the loop copies out the frame before it, so the last one needs this
        // extra copy before it can be read back.
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    // The frame pixel where a floor point shows.
    uint32_t FloorPixel(const std::vector<uint8_t>& frame, float x, float z) const
    {
        Vector3 screen;
        // A point that cannot be projected yields 0, whose red fails the tests' checks for lit,
        // half dark and partly faded alike.
        if (!mpView->GetScreenCoords(screen, Vector3(x, 0, z)))
            return 0;
        return QorvTest::PixelAt(frame, QorvTest::kFrameWidth, unsigned(screen.x * QorvTest::kFrameWidth),
                                 unsigned(screen.y * QorvTest::kFrameHeight));
    }
    static unsigned Red(uint32_t rgba) { return rgba >> 24; }
};

TEST_F(DynamicShadowImageTest, TheCubeShadowsTheFloorAlongTheLight)
{
    // Light from above and -x: the shadow falls to +x of the cube.
    const Vector3 light(0.5f, -0.8660254f, 0.0f);
    // Twelve frames outlast the ten-frame fade, so the shadow is at full strength.
    const std::vector<uint8_t> frame = Run(light, 12);
    // The cube's centre at height 2 projects onto the floor 2 tan 30 = 1.15 along +x.
    const unsigned shadowed = Red(FloorPixel(frame, 1.15f, 0.0f));
    // 200 * 128 / 255 is 100 in integer arithmetic, so 92 to 108 passes.
    EXPECT_NEAR(shadowed, 200u * (255u - 127u) / 255u, 8u) << "half darkened by the maximum alpha 127";
    EXPECT_EQ(Red(FloorPixel(frame, -2.5f, 0.0f)), 200u) << "against the light: lit";
    EXPECT_EQ(Red(FloorPixel(frame, 1.15f, 2.5f)), 200u) << "beside the shadow, inside the receivers: lit";
    EXPECT_EQ(Red(FloorPixel(frame, 5.0f, -5.0f)), 200u) << "outside the raster's reach: lit";
    QorvTest::ExpectLikeReferenceImage(__FILE__, "dynamic_shadow_cube.png", frame, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}

TEST_F(DynamicShadowImageTest, ANewShadowFadesInOverTenFrames)
{
    const Vector3 down(0.0f, -1.0f, 0.0f);
    const std::vector<uint8_t> first = Run(down, 1);
    EXPECT_EQ(Red(FloorPixel(first, 0.0f, 0.0f)), 200u) << "frame counter 0: no alpha yet";
    // Continues with the same shadow, and even counted together with the first frame this stays
    // short of the ten frames a full fade takes.
    const std::vector<uint8_t> later = Run(down, 5);
    const unsigned partial = Red(FloorPixel(later, 0.0f, 0.0f));
    EXPECT_LT(partial, 200u);
    // The bound is 108, the top of the range the other test accepts as fully darkened, so a shadow
    // that skipped the fade fails here.
    EXPECT_GT(partial, 200u * (255u - 127u) / 255u + 8u);
}

} // namespace
