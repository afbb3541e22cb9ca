/*
 * Keeps an ordered list of borrowed element pointers and passes start, stop and update calls on to
 * them in the order they were added. It deletes none of them, so an element must be removed before
 * it is destroyed. Drawing goes through the renderer alone.
 */
#include "engine/2d/Hud.h"

#include "engine/2d/HudElement.h"
#include "engine/2d/SpriteRenderer.h"
#include "platform/Log.h"

namespace Qorv {

bool Hud::AddElement(HudElement* element)
{
    if (!element)
        return false;
    if (HasElement(element))
        return true;
    // Tested after the duplicate check, so adding a listed element again still succeeds when the
    // list is full.
    if (muCount == kMaxElements)
    {
        Log::Warning("Hud", "full at %u elements", kMaxElements);
        return false;
    }
    mapElements[muCount++] = element;
    return true;
}

void Hud::RemoveElement(HudElement* element)
{
    for (unsigned i = 0; i < muCount; ++i)
    {
        if (mapElements[i] != element)
            continue;
        for (unsigned j = i + 1; j < muCount; ++j)
            mapElements[j - 1] = mapElements[j];
        --muCount;
        return;
    }
}

bool Hud::HasElement(const HudElement* element) const
{
    for (unsigned i = 0; i < muCount; ++i)
        if (mapElements[i] == element)
            return true;
    return false;
}

void Hud::Start(SpriteRenderer* renderer)
{
    mpRenderer = renderer;
    mbHidden = false;
    for (unsigned i = 0; i < muCount; ++i)
        mapElements[i]->Init(renderer);
}

void Hud::Stop()
{
    for (unsigned i = 0; i < muCount; ++i)
        mapElements[i]->Shutdown();
    mpRenderer = nullptr;
}

void Hud::Update()
{
    for (unsigned i = 0; i < muCount; ++i)
        mapElements[i]->Update();
}

void Hud::Render()
{
    // Hiding stops only the drawing; Update still reaches the elements.
    if (mpRenderer && !mbHidden)
        mpRenderer->RenderSprites(false, nullptr);
}

} // namespace Qorv
