#pragma once
// A HUD element: a group of sprite and text atoms placed relative to an anchor
// point on the screen and shown or hidden together. The element lends its
// HUD's renderer to its atoms while it is started (Init to Shutdown). It holds
// its atoms by pointer; their owners remove them before they go.
#include "engine/core/memory/Memory.h"

namespace Qorv {

class HudSprite;
class HudText;
class SpriteRenderer;

class HudElement
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr unsigned kMaxTexts = 64;
    static constexpr unsigned kMaxSprites = 64;

    HudElement();  // the screen rectangle is the frame buffer's
    ~HudElement(); // releases and detaches every atom
    HudElement(const HudElement&) = delete;
    HudElement& operator=(const HudElement&) = delete;

    // False for null, an atom of another element or a full element (logged). An atom added
    // to a started element is set up at once.
    bool AddSprite(HudSprite* sprite);
    void RemoveSprite(HudSprite* sprite); // releases its resources first
    bool AddText(HudText* text);
    void RemoveText(HudText* text);

    void SetPosition(float x, float y)
    {
        mfX = x;
        mfY = y;
    }
    // Sprite alignment values: x 0 left, 1 centre, 2 right; y 0 bottom, 1 centre, 2 top.
    void SetAlignment(unsigned x, unsigned y)
    {
        muXAlignment = x;
        muYAlignment = y;
    }
    void Show() { mbHidden = false; }
    void Hide() { mbHidden = true; }
    bool IsHidden() const { return mbHidden; }

    void Init(SpriteRenderer* renderer); // starts: every atom is set up
    void Shutdown();                     // stops: every atom releases its resources
    void Update();                       // places the atoms; nothing when not started
    // The screen point the atoms' offsets start from.
    void GetAnchor(float& x, float& y) const;

    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    bool IsStarted() const { return mbStarted; }
    SpriteRenderer* GetRenderer() const { return mpRenderer; }
    unsigned GetTextCount() const { return muTextCount; }
    HudText* GetText(unsigned index) const { return index < muTextCount ? mapTexts[index] : nullptr; }
    unsigned GetSpriteCount() const { return muSpriteCount; }
    HudSprite* GetSprite(unsigned index) const { return index < muSpriteCount ? mapSprites[index] : nullptr; }

private:
    // The sprite and text arrays are kept alike.
    template <class T>
    bool _addAtom(T* atom, T** atoms, unsigned& count, unsigned capacity, const char* kind);
    template <class T>
    void _removeAtom(T* atom, T** atoms, unsigned& count);

    SpriteRenderer* mpRenderer = nullptr;
    bool mbStarted = false;
    bool mbHidden = false;
    float mfX = 0.0f;
    float mfY = 0.0f;
    float mfLeft = 0.0f;
    float mfRight = 0.0f;
    float mfTop = 0.0f;
    float mfBottom = 0.0f;
    unsigned muXAlignment = 0;
    unsigned muYAlignment = 2;
    HudSprite* mapSprites[kMaxSprites] = {};
    unsigned muSpriteCount = 0;
    HudText* mapTexts[kMaxTexts] = {};
    unsigned muTextCount = 0;
};

} // namespace Qorv
