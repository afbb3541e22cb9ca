#pragma once
// The static front of the draw path: render objects queue their mesh
// instances into three fixed-size queues (opaque, transparent, rendered after
// everything else) and the frame has each queue drawn by a draw loop where
// that kind of geometry belongs. Queueing is a pointer append; a full queue
// drops further instances.
#include "engine/gfx/shader/SurfaceShader.h"
#include "engine/gfx/view/Frustum.h"

#include <cstdint>

namespace Qorv {

class MeshInstance;

class MeshRenderer
{
public:
    struct RenderQueue
    {
        MeshInstance** mppItems = nullptr;
        uint32_t muCount = 0;
        uint32_t muCapacity = 0;
    };
    using DrawLoop = void (*)(SurfaceShader::RenderMode mode, RenderQueue* queue);

    enum : unsigned int
    {
        kMaskOpaque = 0x1,
        kMaskTransparent = 0x2,
        kMaskRenderedAfter = 0x4,
        kNumQueues = 3,
    };
    // Start of every loop's pass info: depth test and write on.
    static constexpr uint16_t kLoopRenderFlags = 0x6000;

    // Replaces the queues' storage with these capacities (a capacity of 0
    // takes every instance of that mode away). False when memory runs out.
    static bool AllocQueues(unsigned int opaque, unsigned int transparent, unsigned int renderedAfter);
    static void FreeQueues();
    static void Init() {}

    // Routes by shader and shader data; an instance without them or a mesh is not queued.
    static void QueueMesh(MeshInstance* instance);
    static void QueueMesh(MeshInstance* instance, SurfaceShader::RenderMode mode);
    static void FlushQueue(SurfaceShader::RenderMode mode);
    static RenderQueue* GetQueue(SurfaceShader::RenderMode mode) { return &saQueues[mode]; }
    static unsigned int GetQueueCapacity(SurfaceShader::RenderMode mode)
    {
        return unsigned(mode) < unsigned(kNumQueues) ? saQueues[mode].muCapacity : 0;
    }

    // Dispatches state, then hands the masked queues to loop: opaque,
    // transparent, rendered after.
    static void RenderQueued(unsigned int mask, DrawLoop loop);
    // Crossing geometry is drawn unclipped.
    static int ClipMesh(MeshInstance*, Frustum::Result) { return 0; }

    // Draws and empties a queue of movable objects.
    static void ObjectLoop(SurfaceShader::RenderMode mode, RenderQueue* queue);
    // Draws a render world's list in world space (single pass, culled by the
    // current camera's frustum); empties the shared queue of mode, not list.
    static void WorldLoop(SurfaceShader::RenderMode mode, RenderQueue* list);

private:
    static RenderQueue saQueues[kNumQueues];
};

} // namespace Qorv
