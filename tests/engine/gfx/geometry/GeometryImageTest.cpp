// Indexed meshes read from written vertex and index records, drawn headless
// by the OpenGL backend: fixed-point and float positions, three colour
// encodings, 8- and 16-bit indices, quads of triangles and a strip, back-face
// culling and the current position matrix. Pixels are read from the shown frame.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;
using namespace Qorv;

namespace {

struct GeometryImageTest : QorvTest::HeadlessGxTest<>
{
    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        VertexFormatManager::FlushVAT();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Gx::SetViewport(0.0f, 0.0f, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight));
        Gx::SetScissor(0, 0, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
        Gx::SetProjection(identity);
        LoadShift(0.0f);
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::SetTexture(nullptr);
        Gx::SetCullMode(Gx::kCullBack);
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        Gx::SetCullMode(Gx::kCullNone);
        LoadShift(0.0f);
        Gx::CopyDisp(true); // other tests find the frame black
        Gx::Flush();
        WiiDmaResourceManager::FlushAllDmaResources();
        VertexFormatManager::FlushVAT();
        Gx::Shutdown();
    }

    static void LoadShift(float x)
    {
        const float rows[3][4] = {{1, 0, 0, x}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Gx::LoadPosMtxImm(rows, 0);
    }

    template <typename Buffer, typename Source>
    static void Read(Buffer* buffer, const Source& source, void (*write)(Tools::BigEndianWriter&, const Source&))
    {
        Tools::BigEndianWriter out;
        write(out, source);
        std::vector<uint8_t> bytes = out.Data();
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        ASSERT_TRUE(buffer->Read(&stream, nullptr));
    }

    static std::vector<uint8_t> Shown()
    {
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    // The pixel at clip-space (x, y) as 0xRRGGBBAA.
    static uint32_t At(const std::vector<uint8_t>& rgba, float x, float y)
    {
        return QorvTest::PixelAtClip(rgba, QorvTest::kFrameWidth, QorvTest::kFrameHeight, x, y);
    }
};

// Two quads as four triangles over eight shared corners (16-bit fixed-point
// positions, RGBA8 colour, 8-bit indices), the second pair wound clockwise.
Tools::SVertexBufferSource QuadsSource()
{
    Tools::SVertexBufferSource source;
    source.maAttributes = {{VERTEX_DATA_S16, 3, true}, {0, 3, false}, {VERTEX_DATA_RGBA8, 1, true}};
    const double red = 0xFF0000FFu, blue = 0x0000FFFFu;
    source.maVertices = {{-0.75, -0.5, 0, red}, {-0.25, -0.5, 0, red}, {-0.25, 0.5, 0, red}, {-0.75, 0.5, 0, red},
                         {0.25, -0.5, 0, blue}, {0.75, -0.5, 0, blue}, {0.75, 0.5, 0, blue}, {0.25, 0.5, 0, blue}};
    return source;
}

} // namespace

TEST_F(GeometryImageTest, AnIndexedMeshFromRecordsIsDrawnWhereItsVerticesSay)
{
    VertexBuffer* quads = VertexBuffer::Create(VertexBuffer::kStatic);
    Read(quads, QuadsSource(), Tools::WriteVertexBufferRecord);
    Tools::SIndexBufferSource quadIndices;
    quadIndices.muSizeWord = 1; // 8-bit
    quadIndices.maIndices = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6};
    IndexBuffer* eight = IndexBuffer::Create();
    Read(eight, quadIndices, Tools::WriteIndexBufferRecord);

    // A strip of float XY positions in RGB565 green, through 16-bit indices.
    Tools::SVertexBufferSource stripSource;
    stripSource.maAttributes = {{VERTEX_DATA_FLOAT, 2, true}, {0, 3, false}, {VERTEX_DATA_RGB565, 1, true}};
    const double green = 0x00FF00FFu;
    stripSource.maVertices = {{-0.25, 0.6, green}, {0.25, 0.6, green}, {-0.25, 0.9, green}, {0.25, 0.9, green}};
    VertexBuffer* strip = VertexBuffer::Create(VertexBuffer::kStatic);
    Read(strip, stripSource, Tools::WriteVertexBufferRecord);
    Tools::SIndexBufferSource stripIndices;
    stripIndices.maIndices = {0, 1, 2, 3};
    IndexBuffer* sixteen = IndexBuffer::Create();
    Read(sixteen, stripIndices, Tools::WriteIndexBufferRecord);
    VertexFormatManager::ResolveAllFormats();

    quads->RenderIndexedPrimitive(PRIMITIVE_TRIANGLES, eight, 0, 12);
    strip->RenderIndexedPrimitive(PRIMITIVE_TRIANGLE_STRIP, sixteen, 0, 4);
    std::vector<uint8_t> frame = Shown();
    EXPECT_EQ(0xFF0000FFu, At(frame, -0.5f, 0.0f)) << "front-facing quad";
    EXPECT_EQ(0x000000FFu, At(frame, 0.5f, 0.0f)) << "the clockwise quad is culled";
    EXPECT_EQ(0x00FF00FFu, At(frame, 0.0f, 0.75f)) << "strip";
    EXPECT_EQ(0x000000FFu, At(frame, 0.0f, 0.0f));
    EXPECT_EQ(0x000000FFu, At(frame, -0.5f, 0.55f)) << "nothing past the quad's edge";

    // Through a shifted position matrix, with culling off: both quads move right.
    LoadShift(0.25f);
    Gx::SetCullMode(Gx::kCullNone);
    quads->RenderIndexedPrimitive(PRIMITIVE_TRIANGLES, eight, 0, 12);
    frame = Shown();
    EXPECT_EQ(0x000000FFu, At(frame, -0.6f, 0.0f));
    EXPECT_EQ(0xFF0000FFu, At(frame, -0.2f, 0.0f));
    EXPECT_EQ(0x0000FFFFu, At(frame, 0.9f, 0.0f));

    quads->RemoveRef();
    strip->RemoveRef();
    eight->RemoveRef();
    sixteen->RemoveRef();
}
