/*
 * Turns an ordinary mesh into an overlay that ignores scene depth; the render state is set after
 * Init succeeds, because the graphics object is needed for it.
 */
#include "game/player/zeth/CBrainBattleMesh.h"

#include "engine/gfx/device/GfxObject.h"
#include "framework/render/CEffectShaders.h"

CBrainBattleMesh::~CBrainBattleMesh() = default;

uint32_t CBrainBattleMesh::InitTarget(const CMeshArchetype& archetype)
{
    const uint32_t result = Init(archetype);
    if (result != 0)
        return result;
    Qorv::GfxObject* gfx = GetGfxObject();
    gfx->SetEffectShader(&CDepthBiasAddShader::GetInstance(), &mfDepthBias);
    gfx->SetDepthTestEnabled(false);
    gfx->SetDepthWriteEnabled(true);
    return 0;
}
