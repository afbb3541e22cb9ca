#pragma once
// A placed window that fills its box with one text: a string-table entry or
// a UTF-16 string given at run time, in a named font, with a colour,
// justification, line height, wrap width and pads. The tree is the top
// level "MenuTopLevel", a packing widget "TextWindowContainer" and one text
// label "TextWindowText"; a line wider than the wrap width allows widens the
// label to that line plus 4. The "Text Tag" of the record being read is
// class-wide: a record that leaves it out shows the previous window's text.
// Conversations, the HUD and scripts find text windows by name.
#include "framework/object/PlaceableClass.h"
#include "framework/windows/CWindow.h"

namespace Qorv {
class TextLabelWidget;
}

class CTextWindow : public CWindow
{
public:
    static constexpr unsigned kNameSize = 32;
    static constexpr unsigned int kTextCapacity = 512; // characters kept for GetText, terminator included

    CTextWindow();

    QORV_PLACEABLE_CLASS(CTextWindow)
    QORV_CLASS_PROPERTY_LIST(CTextWindow)

    // "Text Tag" of the record being read, resolved by its post step.
    static char sacTextTag[kNameSize];

    // Shows the tag's text; false (nothing changed) when no string table answers at all.
    bool SetTextFromStringTable(const char* tag);
    // Shows the string as given; null shows nothing new and clears GetText.
    void SetText(const unsigned short* text);

    // The text last set (its first 511 characters).
    const unsigned short* GetText() const { return maText; }
    // The text taken from the string table; null after a text was set directly.
    const unsigned short* GetString() const { return mpString; }
    float GetWrapWidth() const { return mfWidth; }
    float GetExtraWidth() const { return mfExtraWidth; }
    float GetLineHeight() const { return mfLineHeight; }
    const char* GetFontName() const { return macFontName; }
    Qorv::TextLabelWidget* GetLabel() const { return mpLabel; }

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    void _onDisable() override;
    void _makeWindow() override;

private:
    void _updateSpriteBank();
    void _updateText(const unsigned short* text);
    void _updateDimensions();
    void _keepText(const unsigned short* text);

    const unsigned short* mpString = nullptr;
    Qorv::Color mTextColor = Qorv::Color(255, 255, 255, 255);
    char macFontName[kNameSize] = {};
    float mfWidth = 42.0f;
    float mfTextXPad = 0.0f;
    float mfTextYPad = 0.0f;
    float mfExtraWidth = 0.0f;
    int miJustification = 0;
    float mfLineHeight = 24.0f;
    Qorv::TextLabelWidget* mpLabel = nullptr; // owned by the widget tree
    unsigned short maText[kTextCapacity];
};
