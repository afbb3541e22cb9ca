#pragma once
// The HUD: two layers of HUD elements, each an engine Hud drawn by its own
// sprite renderer. Layer 0 draws after the 3D scene and before the screen
// manager and the shell, layer 1 after the view fades. Hides nest per layer:
// each Hide needs a Show, and surplus Shows do not bank up. Main thread only.
namespace Qorv {
class Hud;
class SpriteRenderer;
} // namespace Qorv

class CHudManager
{
public:
    // kBothLayers applies Show and Hide to layers 0 and 1.
    enum EHudLayer : unsigned int
    {
        kLayer0 = 0,
        kLayer1 = 1,
        kNumLayers = 2,
        kBothLayers = 2
    };

    static void Init(); // creates the manager and opens the engine HUD registry
    static CHudManager& Instance();

    // Creates the layer's HUD and a renderer of maxSprites; nothing for 0 sprites or a layer
    // made before. False when the layer is unknown or memory ran out.
    bool InitializeHud(EHudLayer layer, unsigned int maxSprites);
    Qorv::Hud* GetHud(EHudLayer layer) const; // null before InitializeHud
    Qorv::SpriteRenderer* GetRenderer(EHudLayer layer) const;
    void Update();
    void Render(EHudLayer layer);
    void Start(); // after a level's objects are initialised
    void Stop();  // at a flush, before the objects go
    void Show(EHudLayer layer);
    void Hide(EHudLayer layer);
    int GetHideCount(EHudLayer layer) const { return layer < kNumLayers ? maLayers[layer].miHideCount : 0; }
    unsigned int GetMaxSprites(EHudLayer layer) const { return layer < kNumLayers ? maLayers[layer].muMaxSprites : 0; }

private:
    struct CInternalHud
    {
        int miHideCount = 0;
        Qorv::Hud* mpHud = nullptr;
        Qorv::SpriteRenderer* mpRenderer = nullptr;
        unsigned int muMaxSprites = 0;
    };

    void _show(CInternalHud& layer);
    void _hide(CInternalHud& layer);

    CInternalHud maLayers[kNumLayers];
};
