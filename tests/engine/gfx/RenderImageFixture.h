#pragma once
// The image tests of the renderer: a headless fixture drawing through a render
// context of its own, handed back with the GPU left as the next test expects.
#include <memory>
#include <vector>

#include "engine/core/io/MemSerialData.h"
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
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/GeometryRecordWriter.h"
#include "tools/lib/SceneRecordWriter.h"

namespace QorvTest {

struct CameraDeleter
{
    void operator()(Qorv::Camera* camera) const { camera->RemoveRef(); }
};
using CameraPtr = std::unique_ptr<Qorv::Camera, CameraDeleter>;

// A 60-degree 4:3 camera at (0, 0, z) looking down +z, near plane 1.
inline CameraPtr MakeTestCamera(float z = -5.0f, float farPlane = 100.0f)
{
    CameraPtr camera(Qorv::Camera::Create());
    camera->SetPosition(Qorv::Vector3(0, 0, z));
    camera->SetHorizFov(1.0471976f);
    camera->SetAspectRatio(4.0f / 3.0f);
    camera->SetClipPlane(Qorv::Camera::Near, 1.0f);
    camera->SetClipPlane(Qorv::Camera::Far, farPlane);
    return camera;
}

// Runs an engine reader over what a tools writer wrote.
template <class F>
bool ReadWritten(const Qorv::Tools::BigEndianWriter& out, F read)
{
    std::vector<uint8_t> bytes = out.Data();
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    return read(&stream);
}

// A mesh read from written vertex-buffer and mesh records (vertex buffer 1);
// the mesh keeps its buffer. Null when either record fails.
inline Qorv::Mesh* ReadTestMesh(const Qorv::Tools::SVertexBufferSource& vertices, Qorv::Tools::SMeshSource mesh)
{
    using namespace Qorv;
    GfxFileUtil::CreateLoadingManagers();
    Qorv::Tools::BigEndianWriter vertexRecord;
    Qorv::Tools::WriteVertexBufferRecord(vertexRecord, vertices);
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    Mesh* result = nullptr;
    if (ReadWritten(vertexRecord, [buffer](SerialData* s) { return buffer->Read(s, nullptr); }) &&
        VertexBuffer::LoadingManager.PushBack(buffer))
    {
        mesh.muVertexBuffer = 1;
        Qorv::Tools::BigEndianWriter record;
        Qorv::Tools::WriteMeshRecord(record, mesh);
        result = Mesh::Create();
        if (!ReadWritten(record, [result](SerialData* s) { return result->Read(s, nullptr); }))
        {
            result->RemoveRef();
            result = nullptr;
        }
    }
    GfxFileUtil::DestroyLoadingManagers();
    VertexFormatManager::ResolveAllFormats();
    return result;
}

struct RenderImageTest : HeadlessGxTest<>
{
    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPrevious = nullptr;

    // Fresh render internals and vertex formats, and a current context of the test's own.
    void StartRenderContext()
    {
        Qorv::RenderInternals::Reset();
        Qorv::VertexFormatManager::FlushVAT();
        mpPrevious = Qorv::RenderContext::GetCurrent();
        mpContext = std::make_unique<Qorv::RenderContext>();
        Qorv::RenderContext::SetCurrent(mpContext.get());
    }

    // The backend outlives the suite: the start-up stage, no blending, culling
    // or depth for the image tests after this one.
    static void RestoreStartUpStage()
    {
        Qorv::Gx::SetNumTevStages(1);
        Qorv::Gx::SetTevOrder(0, 0, 0, Qorv::Gx::kChannelColor0A0);
        Qorv::Gx::SetTevOp(0, Qorv::Gx::kTevModulate);
        Qorv::Gx::SetTevColor(Qorv::Gx::kTevReg0, 0, 0, 0, 0);
        Qorv::Gx::SetAlphaCompare(Qorv::Gx::kCompareAlways, 0, Qorv::Gx::kAlphaOpAnd, Qorv::Gx::kCompareAlways, 0);
        Qorv::Gx::SetBlendMode(Qorv::Gx::kBlendTypeNone, Qorv::Gx::kFactorOne, Qorv::Gx::kFactorZero,
                               Qorv::Gx::kLogicCopy);
        Qorv::Gx::SetCullMode(Qorv::Gx::kCullNone);
        Qorv::Gx::SetZMode(false, Qorv::Gx::kCompareLEqual, false);
    }

    // Identity transforms and a black frame for the next test, then the
    // context handed back (which releases the GL context from this thread) and
    // Gx shut down.
    void StopRenderContext()
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Qorv::Gx::SetProjection(identity);
        const float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Qorv::Gx::LoadPosMtxImm(rows, 0);
        Qorv::Gx::CopyDisp(true);
        Qorv::Gx::Flush();
        Qorv::RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        Qorv::Platform::GpuMakeCurrent();
        Qorv::WiiDmaResourceManager::FlushAllDmaResources();
        Qorv::VertexFormatManager::FlushVAT();
        Qorv::Gx::Shutdown();
        Qorv::RenderInternals::Reset();
    }
};

} // namespace QorvTest
