#include "engine/gfx/render/MeshRenderer.h"

namespace Qorv {

unsigned int MeshRenderer::sauCapacity[kNumQueues] = {};

void MeshRenderer::AllocQueues(unsigned int opaque, unsigned int transparent, unsigned int renderedAfter)
{
    sauCapacity[kQueueOpaque] = opaque;
    sauCapacity[kQueueTransparent] = transparent;
    sauCapacity[kQueueRenderedAfter] = renderedAfter;
}

void MeshRenderer::Init()
{}

} // namespace Qorv
