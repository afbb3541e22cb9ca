#pragma once
// One HUD layer: a list of HUD elements drawn by one sprite renderer. Start
// lends the renderer to every element (which sets up their atoms), Stop takes
// it back; elements stay listed. An element added while the HUD runs stays
// unstarted until the next Start.
#include "engine/core/memory/Memory.h"

namespace Qorv {

class HudElement;
class SpriteRenderer;

class Hud
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr unsigned kMaxElements = 256;

    Hud() = default;
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    // List operations only. False for null or a full list (logged); adding twice is one entry.
    bool AddElement(HudElement* element);
    void RemoveElement(HudElement* element);

    void Start(SpriteRenderer* renderer);
    void Stop();
    void Update();
    void Render(); // draws the renderer's sprites when started and shown

    void Show() { mbHidden = false; }
    void Hide() { mbHidden = true; }
    bool IsHidden() const { return mbHidden; }
    bool IsStarted() const { return mpRenderer != nullptr; }
    unsigned GetElementCount() const { return muCount; }
    HudElement* GetElement(unsigned index) const { return index < muCount ? mapElements[index] : nullptr; }
    bool HasElement(const HudElement* element) const;

private:
    HudElement* mapElements[kMaxElements] = {};
    unsigned muCount = 0;
    SpriteRenderer* mpRenderer = nullptr;
    bool mbHidden = false;
};

} // namespace Qorv
