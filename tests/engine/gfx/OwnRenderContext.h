#pragma once
// Gx started over a FIFO of its own and a fresh render context made current,
// behind a recording GPU unless the default one is asked for, for the lifetime
// of the object; Gx shut down and the previous context current again after.
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "platform/gx/Gx.h"
#include "tests/support/RecordingGxBackend.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace QorvTest {

class OwnRenderContext
{
public:
    enum EGpu
    {
        kRecordingGpu,
        kDefaultGpu,
    };

    explicit OwnRenderContext(size_t fifoWords, EGpu gpu = kRecordingGpu) : mFifo(fifoWords)
    {
        Qorv::Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        Qorv::RenderInternals::Reset();
        if (gpu == kRecordingGpu)
            mpGpu = std::make_unique<RecordingGxBackend>();
        mpContext = std::make_unique<Qorv::RenderContext>();
        mpPrevious = Qorv::RenderContext::GetCurrent();
        Qorv::RenderContext::SetCurrent(mpContext.get());
    }
    ~OwnRenderContext()
    {
        Qorv::RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        mpGpu.reset();
        Qorv::Gx::Shutdown();
        Qorv::RenderInternals::Reset();
    }
    OwnRenderContext(const OwnRenderContext&) = delete;
    OwnRenderContext& operator=(const OwnRenderContext&) = delete;

    Qorv::RenderContext* Context() const { return mpContext.get(); }
    // Null behind the default GPU.
    RecordingGxBackend* Gpu() const { return mpGpu.get(); }

    // The commands the recording GPU ran since the last call.
    std::vector<Qorv::Gx::Command> Sent()
    {
        Qorv::Gx::Flush();
        std::vector<Qorv::Gx::Command> sent;
        sent.swap(mpGpu->mCommands);
        return sent;
    }

private:
    std::vector<uint32_t> mFifo;
    std::unique_ptr<RecordingGxBackend> mpGpu;
    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPrevious = nullptr;
};

} // namespace QorvTest
