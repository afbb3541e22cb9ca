#pragma once
// A UTF-16 string laid out in a sprite-bank font and drawn by a
// SpriteRenderer in its turn. Inline markup changes size (U+F001 n, U+F003)
// and colour (U+F002 rg b, U+F004); lines end at newline characters and wrap
// at Latin whitespace or Japanese break opportunities (kinsoku). The layout
// runs only after a change and writes one quad per drawn character (two with
// the drop shadow) into a vertex buffer grouped by font page; a redraw is one
// draw per page.
#include "engine/2d/BaseObject2D.h"
#include "engine/2d/Sprite.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"

#include <cstdint>

namespace Qorv {

class SpriteBank;
class SpriteRenderer;
class VertexBuffer;

extern Memory::Token s2DTextToken; // "lib_2d/text"

class Text : public BaseObject2D
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    enum : unsigned
    {
        kFlagHidden = 0x1,
        kFlagDropShadow = 0x2
    };
    enum TextJustification : uint32_t
    {
        kJustifyLeft,
        kJustifyCentre,
        kJustifyRight
    };
    enum : uint16_t
    {
        kMarkupSize = 0xF001,
        kMarkupColor = 0xF002,
        kMarkupSizeReset = 0xF003,
        kMarkupColorReset = 0xF004,
    };
    static constexpr float kWrapTolerance = 0.0001f;
    static constexpr float kNoWrapLimit = 99999.9f;

    Text();
    ~Text() override; // leaves its renderer, frees its storage
    EType GetType() const override { return kTypeText; }

    // Room for n characters (n + 1 code units); empties the string whenever
    // n or the vertex count changes. False when out of memory (the text is then empty).
    bool ReserveBufferLength(unsigned n);
    unsigned GetReservedBufferSize() const { return muReserved; }
    // Copies the string up to the reservation (a longer one is cut there); a
    // string of markup alone, or null, empties the text. Buttons the string
    // names (ButtonNames) are spelt as the player's device names them, the
    // reservation growing to hold the names, and spelt again when the player
    // changes device.
    void SetString(const unsigned short* text);

    void SetSpriteBank(const SpriteBank* bank);
    void SetFlags(unsigned flags);
    void ClearFlags(unsigned flags);
    void SetJustification(TextJustification justification);
    void SetAlignment(Sprite::SpriteXAlignment x, Sprite::SpriteYAlignment y);
    void SetLineHeight(float height);
    void SetColor(const Color& color);
    void SetLineWrapWidth(float width);
    void SetDisplayBoundWidth(float width);
    // Switching the shadow on or off re-reserves, which empties the string.
    void SetDropShadowParams(bool on, const Color& color, float dx, float dy);
    void SetPosition(float x, float y)
    {
        mfX = x;
        mfY = y;
    }
    void SetScale(float sx, float sy)
    {
        mfScaleX = sx;
        mfScaleY = sy;
    }
    void SetRotation(float radians) { mfRotation = radians; }

    void AddToRenderer(SpriteRenderer* renderer);
    void RemoveFromRenderer();
    void InternalReleaseResources();

    // The layout, when dirty and there is a string and a font.
    void RecalcVertices();
    // Called by the renderer in the text's turn.
    void Render();

    void GetAlignment(Sprite::SpriteXAlignment& x, Sprite::SpriteYAlignment& y) const
    {
        x = meXAlignment;
        y = meYAlignment;
    }
    void GetPosition(float& x, float& y) const
    {
        x = mfX;
        y = mfY;
    }
    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    float GetLineHeight() const { return mfLineHeight; }
    float GetLineSpacing() const { return mfLineSpacing; }
    unsigned GetNumLines() const { return muNumLines; }
    float GetLineWidth() const { return mfBlockWidth; }
    virtual void GetDisplayBoundsTopLeft(float& x, float& y) const;
    virtual void GetDisplayBoundsBottomRight(float& x, float& y) const;
    const unsigned short* GetString() const { return mpString ? mpString : &skEmpty; }
    unsigned GetLength() const { return muLength; }
    unsigned GetFlags() const { return muFlags; }
    bool IsHidden() const { return (muFlags & kFlagHidden) != 0; }
    bool IsLayoutDirty() const { return mbDirty; }
    const Color& GetColor() const { return mColor; }
    const SpriteBank* GetSpriteBank() const { return mpFont; }
    unsigned GetVerticesPerCharacter() const { return muVertsPerChar; }
    // The layout's result, for tests and tools: drawn characters per page and
    // the vertex storage (null before the first reservation).
    unsigned GetPageCount() const { return muPageCount; }
    unsigned GetPageCharacters(unsigned page) const { return page < muPageCount ? mpPageCounts[page] : 0; }
    unsigned GetPageStart(unsigned page) const { return page < muPageCount ? mpPageStarts[page] : 0; }
    VertexBuffer* GetVertexBuffer() const { return mpBuffer; }
    // Layouts run so far (a redraw without a change adds none).
    unsigned GetLayoutCount() const { return muLayouts; }

    // Shared with the subtitle window.
    static bool IsNewline(unsigned short c);
    static bool IsWhitespace(unsigned short c);
    static bool IsMarkup(unsigned short c) { return c >= kMarkupSize && c <= kMarkupColorReset; }
    // May a line break before s[i]?
    static bool LineBreakAllowed(const unsigned short* s, unsigned i);
    static float ComputeRestOfWordLen(const SpriteBank* font, const unsigned short* s, unsigned len, unsigned i,
                                      float scale, float size, float spacing);
    // Lines of s[0..len] measured without drawing; whitespace at a wrap counts in the new line.
    static unsigned CalcLineCount(const SpriteBank* font, float size, const unsigned short* s, unsigned len,
                                  float& maxWidth, float wrapWidth, float spacing);

protected:
    virtual void _setupRenderState();

private:
    bool _allocatePages(unsigned pages);
    void _copyString(const unsigned short* text);
    void _renameButtons();
    void _markDirty() { mbDirty = true; }

    static const unsigned short skEmpty;

    float mfScaleX = 1.0f;
    float mfScaleY = 1.0f;
    unsigned muFlags = 0;
    bool mbDirty = true;
    unsigned short* mpString = nullptr;
    unsigned muLength = 0;
    unsigned muReserved = 0;
    unsigned muReservedVertices = 0;
    TextJustification meJustification = kJustifyLeft;
    Sprite::SpriteXAlignment meXAlignment = Sprite::kAlignLeft;
    Sprite::SpriteYAlignment meYAlignment = Sprite::kAlignTop;
    float mfX = 0.0f;
    float mfY = 0.0f;
    float mfRotation = 0.0f;
    float mfLineHeight = 1.0f;
    float mfLineSpacing = 1.0f;
    float mfWrapWidth = 0.0f;
    float mfDisplayBoundWidth = 0.0f;
    Color mColor = Color(255, 255, 255, 255);
    Color mShadowColor = Color(0, 0, 0, 255);
    float mfShadowX = 1.0f;
    float mfShadowY = 1.0f;
    unsigned muVertsPerChar = 6;
    unsigned muNumLines = 0;
    float mfBlockWidth = 0.0f;
    float mafBounds[4] = {}; // left, top, right, bottom from the position
    struct SLine
    {
        float mfWidth;
        float mfTop;
    };
    SLine* mpLines = nullptr; // the first pass's lines, reserved with the string
    unsigned muPageCount = 0;
    unsigned* mpPageCounts = nullptr;
    unsigned* mpPageStarts = nullptr;
    unsigned* mpPageWritten = nullptr;
    VertexBuffer* mpBuffer = nullptr;
    const SpriteBank* mpFont = nullptr;
    unsigned muLayouts = 0;
    unsigned short* mpButtonSource = nullptr; // the string as set, while it names buttons
    uint32_t muButtonSerial = 0;              // the names' serial it was spelt with
};

} // namespace Qorv
