// A cube mesh read from written vertex and mesh records, drawn headless from
// its display list through the engine camera: seen head-on, turned by the
// world matrix, and with front faces culled. Pixels are read from the shown
// frame; the turned cube is also compared with its reference image.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/view/Camera.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;
using namespace Qorv;

namespace {

constexpr uint32_t kRed = 0xFF0000FFu;   // -z, facing the camera
constexpr uint32_t kCyan = 0x00FFFFFFu;  // +z
constexpr uint32_t kGreen = 0x00FF00FFu; // +x
constexpr uint32_t kBlue = 0x0000FFFFu;  // -x

// Per face: outward normal n and edges u, v with u x v = n, so the corners
// -u-v, u-v, u+v, -u+v wind counter-clockwise seen from outside.
struct SFace
{
    float n[3], u[3], v[3];
    uint32_t muColour;
};
const SFace kFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kGreen},      {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, kBlue},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0xFFFFFFFFu}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 0xFF00FFFFu},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, kCyan},       {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, kRed},
};

// Twenty-four vertices (four per face, float positions, RGBA8 colours).
Tools::SVertexBufferSource CubeVertices()
{
    Tools::SVertexBufferSource source;
    source.maAttributes = {{VERTEX_DATA_FLOAT, 3, true}, {0, 3, false}, {VERTEX_DATA_RGBA8, 1, true}};
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const SFace& face : kFaces)
        for (const auto& s : signs)
        {
            std::vector<double> vertex;
            for (int axis = 0; axis < 3; ++axis)
                vertex.push_back(face.n[axis] + s[0] * face.u[axis] + s[1] * face.v[axis]);
            vertex.push_back(double(face.muColour));
            source.maVertices.push_back(vertex);
        }
    return source;
}

// One quads draw over the six faces: position and colour share the index.
std::vector<uint8_t> CubeList()
{
    Tools::SDisplayListDraw draw;
    draw.muPrimitive = 4;
    for (uint16_t i = 0; i < 24; ++i)
        draw.maVertices.push_back({i, i});
    return Tools::EncodeDisplayList({draw}, {2, 2});
}

struct MeshImageTest : QorvTest::RenderImageTest
{
    Mesh* mpCube = nullptr;
    QorvTest::CameraPtr mpCamera;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        StartRenderContext();
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(true, Gx::kCompareLEqual, true);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::SetTexture(nullptr);
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);

        Tools::SMeshSource mesh;
        mesh.maDisplayList = CubeList();
        mpCube = QorvTest::ReadTestMesh(CubeVertices(), mesh);
        ASSERT_NE(nullptr, mpCube);

        mpCamera = QorvTest::LookingAtTheOrigin(5.0f);
        mpCamera->SetViewport(Vector4(0, 0, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight)));
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        if (mpCube)
            mpCube->RemoveRef();
        mpCamera.reset();
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        StopRenderContext();
    }

    // Draws the cube through the camera with the world matrix and cull mode.
    std::vector<uint8_t> Draw(const Matrix4& world, Gx::ECullMode cull)
    {
        mpContext->SetWorldMatrix(world);
        mpCamera->Begin();
        Gx::SetCullMode(cull);
        mpCube->Render(false);
        mpCamera->End();
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    // The pixel at clip-space (x, y) as 0xRRGGBBAA.
    static uint32_t At(const std::vector<uint8_t>& rgba, float x, float y)
    {
        return QorvTest::PixelAtClip(rgba, QorvTest::kFrameWidth, QorvTest::kFrameHeight, x, y);
    }
};

// A pixel differs when a channel differs by more than 24; at most 0.5 % may.
void ExpectLikeReference(const char* name, const std::vector<uint8_t>& pixels)
{
    QorvTest::ExpectLikeReferenceImage(__FILE__, name, pixels, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
}

} // namespace

TEST_F(MeshImageTest, CubeSeenHeadOnShowsItsNearFaceOnly)
{
    // The near face, 4 ahead, spans 1 / (4 tan 30) of the half-width.
    const std::vector<uint8_t> frame = Draw(Matrix4::IDENTITY, Gx::kCullBack);
    EXPECT_EQ(kRed, At(frame, 0.0f, 0.0f));
    EXPECT_EQ(kRed, At(frame, 0.4f, 0.5f));
    EXPECT_EQ(QorvTest::kBlackPixel, At(frame, 0.47f, 0.0f)) << "past the near face's edge";
    EXPECT_EQ(QorvTest::kBlackPixel, At(frame, 0.0f, 0.62f));
}

TEST_F(MeshImageTest, TurnedCubeShowsTwoFacesOnTheirSides)
{
    // Turned 45 degrees about y: +x comes round towards the camera. The
    // viewer's right is world -x, so the +x face shows on the left.
    Matrix4 turn;
    MatrixRotateY(turn, 0.7853982f);
    const std::vector<uint8_t> frame = Draw(turn, Gx::kCullBack);
    EXPECT_EQ(kGreen, At(frame, -0.2f, 0.0f));
    EXPECT_EQ(kRed, At(frame, 0.2f, 0.0f));
    EXPECT_EQ(QorvTest::kBlackPixel, At(frame, 0.8f, 0.0f));
    ExpectLikeReference("mesh_cube_turned.png", frame);
}

TEST_F(MeshImageTest, FrontFaceCullingShowsTheInsideOfTheFarFaces)
{
    const std::vector<uint8_t> frame = Draw(Matrix4::IDENTITY, Gx::kCullFront);
    EXPECT_EQ(kCyan, At(frame, 0.0f, 0.0f)) << "the far face, 6 ahead";
    EXPECT_EQ(kBlue, At(frame, 0.36f, 0.0f)) << "the -x side, on the right";
    EXPECT_EQ(kGreen, At(frame, -0.36f, 0.0f));
    EXPECT_EQ(QorvTest::kBlackPixel, At(frame, 0.47f, 0.0f));
}
