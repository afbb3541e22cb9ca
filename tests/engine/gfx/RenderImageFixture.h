#pragma once
// The image tests of the renderer: a headless fixture drawing through a render
// context of its own, handed back with the GPU left as the next test expects.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderObjectFile.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/shader/SurfaceShader.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/view/Camera.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/support/CameraPtr.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "tools/lib/gfx/ModelSource.h"
#include "tools/lib/gfx/SceneRecordWriter.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

namespace QorvTest {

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

struct RenderObjectDeleter
{
    void operator()(Qorv::RenderObject* object) const { delete object; }
};
using RenderObjectPtr = std::unique_ptr<Qorv::RenderObject, RenderObjectDeleter>;

// A camera `distance` in front of the origin looking down +z (world +x shows
// on the left), 60 degrees across a 640 x 480 view.
inline CameraPtr LookingAtTheOrigin(float distance, float far = 100.0f)
{
    CameraPtr camera(Qorv::Camera::Create());
    camera->SetPosition(Qorv::Vector3(0, 0, -distance));
    camera->SetHorizFov(1.0471976f);
    camera->SetAspectRatio(4.0f / 3.0f);
    camera->SetClipPlane(Qorv::Camera::Near, 1.0f);
    camera->SetClipPlane(Qorv::Camera::Far, far);
    camera->SetViewport(Qorv::Vector4(0, 0, 640.0f, 480.0f));
    return camera;
}

// The property types and shaders a model file names.
inline void InitModelReading()
{
    Qorv::PropertyFactory::Init();
    Qorv::CoreProperties::Init();
    Qorv::GfxProperties::Init();
    if (!Qorv::ShaderFactory::IsRegistered(Qorv::LambertShader::kId))
        Qorv::Shaders::Init(nullptr);
}

// A model compiled by the tools from its source and read back from its file,
// its vertex formats resolved; null, with a failure, when either step fails.
inline RenderObjectPtr ReadModel(const nlohmann::json& source)
{
    InitModelReading();
    std::string error;
    std::vector<uint8_t> file = Qorv::Tools::CompileModel(source, error);
    EXPECT_FALSE(file.empty()) << error;
    Qorv::MemSerialData stream;
    stream.Open(file.data(), static_cast<unsigned int>(file.size()), nullptr);
    RenderObjectPtr model(Qorv::RenderObjectFile::Read(stream, nullptr));
    EXPECT_NE(model, nullptr);
    Qorv::VertexFormatManager::ResolveAllFormats();
    return model;
}

// A 16 x 16 checker of 4 x 4 squares, orange and white, named "Checker".
inline Qorv::Tools::SRasterImage CheckerRaster()
{
    Qorv::Tools::SRasterImage image;
    image.name = "Checker";
    image.width = image.height = 16;
    image.format = Qorv::ColorFormat::kR8G8B8A8;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
        {
            const bool white = ((x / 4) + (y / 4)) % 2 == 0;
            for (uint8_t c : {uint8_t(255), uint8_t(white ? 255 : 140), uint8_t(white ? 255 : 0), uint8_t(255)})
                image.rgba.push_back(c);
        }
    return image;
}

// A global ambient light of grey 40 and a directional light of grey `sun`
// from world -x, above and in front (on the right of the picture, above).
inline void AddAmbientAndSun(Qorv::LightList& list, uint8_t sun)
{
    Qorv::Light* ambient = Qorv::Light::Create(Qorv::LightType::kGlobalAmbient);
    ambient->SetColor(Qorv::Color(40, 40, 40, 255));
    list.AddLight(ambient);
    ambient->RemoveRef();
    Qorv::Light* directional = Qorv::Light::Create(Qorv::LightType::kDirectional);
    directional->SetColor(Qorv::Color(sun, sun, sun, 255));
    directional->mState.mDirection = Qorv::Vector3(0.577f, -0.577f, 0.577f);
    directional->MarkChanged();
    list.AddLight(directional);
    directional->RemoveRef();
}

struct RenderImageTest : HeadlessGxTest<>
{
    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPrevious = nullptr;
    bool mbOwnQueues = false;

    // Mesh queues for the object loop; the game's, when a test before this
    // one started the game, stay as they are.
    bool StartMeshQueues()
    {
        mbOwnQueues = Qorv::MeshRenderer::GetQueueCapacity(Qorv::SurfaceShader::Opaque) == 0;
        return !mbOwnQueues || Qorv::MeshRenderer::AllocQueues(16, 16, 16);
    }

    // After an object-loop test: its queues and rasters freed (the game's
    // raster slot count stays), fresh lights, the start-up stage, and the
    // context stopped.
    void StopObjectRendering()
    {
        if (mbOwnQueues)
            Qorv::MeshRenderer::FreeQueues();
        const unsigned int slots = Qorv::RasterManager::GetInstance()->GetSlotCount();
        Qorv::RasterManager::DestroyInstance();
        Qorv::RasterManager::GetInstance()->Init(slots);
        Qorv::LightManager::Init();
        RestoreStartUpStage();
        StopRenderContext();
    }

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

    void StopRenderContext() { StopOwnRenderContext(mpContext, mpPrevious); }

    // Identity transforms and a black frame for the next test, then the
    // previous context made current again, the test's own released (which
    // releases the GL context from this thread) and Gx shut down.
    static void StopOwnRenderContext(std::unique_ptr<Qorv::RenderContext>& context, Qorv::RenderContext* previous)
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Qorv::Gx::SetProjection(identity);
        const float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Qorv::Gx::LoadPosMtxImm(rows, 0);
        Qorv::Gx::CopyDisp(true);
        Qorv::Gx::Flush();
        Qorv::RenderContext::SetCurrent(previous);
        context.reset();
        Qorv::Platform::GpuMakeCurrent();
        Qorv::WiiDmaResourceManager::FlushAllDmaResources();
        Qorv::VertexFormatManager::FlushVAT();
        Qorv::Gx::Shutdown();
        Qorv::RenderInternals::Reset();
    }
};

} // namespace QorvTest
