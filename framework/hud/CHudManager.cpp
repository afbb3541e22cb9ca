/*
 * Makes the HUD layers, each an engine Hud paired with a SpriteRenderer, and passes update, draw,
 * start, stop and visibility calls on to them. InitializeHud has to run before Start for a layer
 * to take part; until then its mpHud is null and these calls skip it. Visibility is counted per
 * layer, so nested hides need as many shows.
 */
#include "framework/hud/CHudManager.h"

#include "engine/2d/Hud.h"
#include "engine/2d/HudElement.h"
#include "engine/2d/HudManager.h"
#include "engine/2d/SpriteRenderer.h"
#include "platform/Log.h"

void CHudManager::Init()
{
    Instance();
    Qorv::HudManager::Open();
}

CHudManager& CHudManager::Instance()
{
    static CHudManager sInstance;
    return sInstance;
}

bool CHudManager::InitializeHud(EHudLayer layer, unsigned int maxSprites)
{
    if (layer >= kNumLayers)
        return false;
    CInternalHud& hud = maLayers[layer];
    // A size of 0 asks for no layer and counts as success. A second call changes nothing: 100
    // sprites and then 200 leaves the layer at 100.
    if (maxSprites == 0 || hud.mpHud)
        return true; // a layer is made once, with its first size
    hud.muMaxSprites = maxSprites;
    hud.mpHud = new Qorv::Hud();
    hud.mpRenderer = new Qorv::SpriteRenderer("Hud", maxSprites, false);
    if (!hud.mpHud || !hud.mpRenderer)
    {
        Qorv::Log::Error("CHudManager", "no memory for layer %u", static_cast<unsigned>(layer));
        // Undoes whichever half was made, so a layer has both objects or neither; the null mpHud
        // lets a later call try again.
        delete hud.mpHud;
        delete hud.mpRenderer;
        hud.mpHud = nullptr;
        hud.mpRenderer = nullptr;
        hud.muMaxSprites = 0;
        return false;
    }
    hud.mpRenderer->SetRenderTargetColorRaster(nullptr);
    if (Qorv::HudManager* registry = Qorv::HudManager::Open())
        registry->Add(hud.mpHud);
    return true;
}

Qorv::Hud* CHudManager::GetHud(EHudLayer layer) const
{
    return layer < kNumLayers ? maLayers[layer].mpHud : nullptr;
}

Qorv::SpriteRenderer* CHudManager::GetRenderer(EHudLayer layer) const
{
    return layer < kNumLayers ? maLayers[layer].mpRenderer : nullptr;
}

void CHudManager::Update()
{
    for (CInternalHud& layer : maLayers)
        if (layer.mpHud)
            layer.mpHud->Update();
}

void CHudManager::Render(EHudLayer layer)
{
    if (layer < kNumLayers && maLayers[layer].mpHud)
        maLayers[layer].mpHud->Render();
}

void CHudManager::Start()
{
    for (unsigned i = 0; i < kNumLayers; ++i)
    {
        CInternalHud& layer = maLayers[i];
        if (!layer.mpHud)
            continue;
        layer.mpHud->Start(layer.mpRenderer);
        unsigned sprites = 0, texts = 0;
        // The totals feed only the log line below.
        for (unsigned e = 0; e < layer.mpHud->GetElementCount(); ++e)
        {
            sprites += layer.mpHud->GetElement(e)->GetSpriteCount();
            texts += layer.mpHud->GetElement(e)->GetTextCount();
        }
        Qorv::Log::Debug("Hud", "layer %u started, %u elements, %u sprites, %u texts", i,
                         layer.mpHud->GetElementCount(), sprites, texts);
    }
}

void CHudManager::Stop()
{
    for (CInternalHud& layer : maLayers)
        if (layer.mpHud)
            layer.mpHud->Stop();
}

void CHudManager::Show(EHudLayer layer)
{
    // Tested before the range check because it stands for two layers and is not used as an index.
    if (layer == kBothLayers)
    {
        _show(maLayers[kLayer0]);
        _show(maLayers[kLayer1]);
    }
    else if (layer < kNumLayers)
        _show(maLayers[layer]);
}

void CHudManager::Hide(EHudLayer layer)
{
    if (layer == kBothLayers)
    {
        _hide(maLayers[kLayer0]);
        _hide(maLayers[kLayer1]);
    }
    else if (layer < kNumLayers)
        _hide(maLayers[layer]);
}

void CHudManager::_show(CInternalHud& layer)
{
    // After two hides the count is 2: the first show makes it 1 and returns, the second makes it 0
    // and shows the layer. A show without a hide gives -1, which is reset to 0 so that the next
    // hide still counts as 1.
    if (--layer.miHideCount > 0)
        return;
    layer.miHideCount = 0;
    if (layer.mpHud)
        layer.mpHud->Show();
}

void CHudManager::_hide(CInternalHud& layer)
{
    ++layer.miHideCount;
    if (layer.mpHud)
        layer.mpHud->Hide();
}
