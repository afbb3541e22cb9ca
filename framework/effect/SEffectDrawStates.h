#pragma once
// The render states a beam or zap draws with: blended over the scene,
// depth-tested without writing depth, stage 0 modulating the vertex colour by
// the texture when there is one.
#include <cstdint>

#include "engine/gfx/device/RenderState.h"

namespace Qorv {
class Texture;
}

struct SEffectDrawStates
{
    // The states each draw hands back to the render context as dirty.
    static constexpr uint64_t kPoppedStates = 0x8841;

    Qorv::BlendState mBlendState;
    Qorv::TextureStageState mStageState;
    Qorv::WriteMaskState mWriteMaskState;

    // Binds the texture (none draws the vertex colour alone) and sets the states.
    void Set(Qorv::Texture* texture);
    // The context's defaults again: the state objects belong to the effect,
    // which may be gone by the next draw.
    static void Restore();
};
