/*
 * Chooses one sprite per controller from its priority slots and keeps just that one in a private
 * sprite renderer. Registering and unregistering change the slot table and then call _select,
 * which brings spCurrent and the renderer back in line with it. Init must come first, because both
 * calls do nothing without a renderer.
 */
#include "framework/control/PointerManager.h"

#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteRenderer.h"

using Qorv::Sprite;
using Qorv::SpriteRenderer;

namespace {

Sprite* spSprites[PointerManager::kControllers][PointerManager::kSlots];
Sprite* spCurrent[PointerManager::kControllers];
SpriteRenderer* spRenderer = nullptr;

bool InTables(int controller, unsigned slot)
{
    return controller >= 0 && controller < PointerManager::kControllers && slot < PointerManager::kSlots;
}

} // namespace

void PointerManager::Init()
{
    for (int controller = 0; controller < kControllers; ++controller)
    {
        spCurrent[controller] = nullptr;
        for (unsigned slot = 0; slot < kSlots; ++slot)
            spSprites[controller][slot] = nullptr;
    }
    delete spRenderer;
    spRenderer = new SpriteRenderer("PointerManager", 16, true);
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    Qorv::Raster* frame = context ? context->GetFrameBuffer(Qorv::RenderContext::kBufferFront) : nullptr;
    spRenderer->SetRenderTargetColorRaster(frame);
    // Gives back the reference obtained from GetFrameBuffer, after the renderer has been handed
    // the raster.
    if (frame)
        frame->RemoveRef();
}

void PointerManager::RegisterPointerSprite(Sprite* sprite, int controller, unsigned slot)
{
    if (!sprite || !spRenderer || !InTables(controller, slot))
        return;
    spSprites[controller][slot] = sprite;
    _select(controller);
}

void PointerManager::UnregisterPointerSprite(Sprite* sprite, int controller, unsigned slot)
{
    // Checking the sprite as well as the slot keeps a user whose sprite was replaced from removing
    // its successor.
    if (!spRenderer || !InTables(controller, slot) || spSprites[controller][slot] != sprite)
        return;
    spSprites[controller][slot] = nullptr;
    _select(controller);
}

void PointerManager::Render()
{
    if (spRenderer)
        spRenderer->RenderSprites(false, nullptr);
}

Sprite* PointerManager::GetCurrentSprite(int controller)
{
    return (controller >= 0 && controller < kControllers) ? spCurrent[controller] : nullptr;
}

SpriteRenderer* PointerManager::GetRenderer()
{
    return spRenderer;
}

void PointerManager::_select(int controller)
{
    // The old choice leaves the renderer first, so each controller has at most one sprite in it,
    // even when the same sprite is chosen again.
    if (spCurrent[controller])
        spRenderer->RemoveSprite(spCurrent[controller]);
    spCurrent[controller] = nullptr;
    // The slot is unsigned, so the test comes before the decrement and the loop visits 3, 2, 1, 0
    // without wrapping. With slots 0 and 2 filled, slot 2 is drawn; once it is emptied, slot 0
    // takes over.
    for (unsigned slot = kSlots; slot-- > 0;)
    {
        if (spSprites[controller][slot])
        {
            spCurrent[controller] = spSprites[controller][slot];
            spRenderer->AddSprite(spCurrent[controller]);
            return;
        }
    }
}
