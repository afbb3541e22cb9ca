#pragma once
// The HUD: two layers of HUD elements, drawn before and after the shell.

class CHudManager {
public:
    enum EHudLayer : unsigned int { kLayer0 = 0, kLayer1 = 1, kNumLayers = 2 };

    static void Init();
    static CHudManager& Instance();
    void InitializeHud(EHudLayer layer, unsigned int maxSprites);
    void Update();
    void Render(EHudLayer layer);
    void Start();
    void Stop();
    unsigned int GetMaxSprites(EHudLayer layer) const { return mauMaxSprites[layer]; }

    private:
    unsigned int mauMaxSprites[kNumLayers] = {};
};
