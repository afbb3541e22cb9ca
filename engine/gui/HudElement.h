#pragma once
// A HUD element: a positioned group of HUD texts shown on one HUD layer. It
// holds its texts by pointer (their owners remove them before they go).
#include "engine/core/Memory.h"

namespace Qorv {

class HudText;

class HudElement {
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr unsigned kMaxTexts = 64;

    HudElement() = default;
    ~HudElement(); // Shutdown
    HudElement(const HudElement&) = delete;
    HudElement& operator=(const HudElement&) = delete;

    // False for null, a text of another element or a full element (logged).
    bool AddText(HudText* text);
    void RemoveText(HudText* text);
    void Shutdown(); // releases every text

    void SetPosition(float x, float y)
    {
        mfX = x;
        mfY = y;
    }
    void SetVisible(bool visible) { mbVisible = visible; }
    bool IsVisible() const { return mbVisible; }
    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    unsigned GetTextCount() const { return muCount; }
    HudText* GetText(unsigned index) const { return index < muCount ? mapTexts[index] : nullptr; }

private:
    HudText* mapTexts[kMaxTexts] = {};
    unsigned muCount = 0;
    float mfX = 0.0f;
    float mfY = 0.0f;
    bool mbVisible = true;
};

} // namespace Qorv
