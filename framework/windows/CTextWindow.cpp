/*
 * Shows one text in a label that can grow past the wrap width. _onPostStuff resolves the tag and
 * scales the sizes to pixels, _makeWindow builds the label, and _onInit applies the font, text and
 * size. Later changes go through _updateText, which copies the text, measures it and resizes the
 * label. The update methods check for the label first, so they can be called while there is none.
 */
#include "framework/windows/CTextWindow.h"

#include "engine/2d/SpriteBankManager.h"
#include "engine/2d/Text.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/gui/PackingWidget.h"
#include "engine/gui/TextLabelWidget.h"
#include "engine/gui/TopLevelWidget.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/render/RenderSys.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CTextWindow, CWindow)
QORV_REGISTER_PROPERTY_LIST(CTextWindow)

char CTextWindow::sacTextTag[kNameSize];

namespace {

// The string tables' text for the tag (the empty text for a tag no table
// holds); null when there are no tables to ask.
const unsigned short* lookUp(const char* tag)
{
    Qorv::StringTableManager* tables =
        Qorv::StringTableManager::IsInitialised() ? Qorv::StringTableManager::Instance() : nullptr;
    return tables && tag ? tables->Lookup(tag) : nullptr;
}

// Counts the units before the terminating zero; null gives 0.
unsigned lengthOf(const unsigned short* text)
{
    unsigned n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// The room a text needs beside its widest line.
constexpr float kTextMargin = 4.0f;

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CTextWindow::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    // The tag goes to a static buffer that _onPostStuff reads, while the properties below are
    // written into the object at their offsets.
    l.AddNewStringPropertyAt("Text Tag", sacTextTag, sizeof(sacTextTag));
    l.AddNewProperty(ColorProperty::kTypeId, "Sprite Color", offsetof(CTextWindow, mTextColor));
    l.AddNewProperty(StringProperty::kTypeId, "Font Name", offsetof(CTextWindow, macFontName));
    // Any other justification is left.
    l.AddNewEnumProperty("Justification", offsetof(CTextWindow, miJustification), Qorv::PropertyValues::Range(0, 2),
                         Qorv::Property::kTakeOthers);
    l.AddNewProperty(FloatProperty::kTypeId, "Width", offsetof(CTextWindow, mfWidth));
    l.AddNewProperty(FloatProperty::kTypeId, "Line Height", offsetof(CTextWindow, mfLineHeight));
    l.AddNewProperty(FloatProperty::kTypeId, "Text X Padding", offsetof(CTextWindow, mfTextXPad));
    l.AddNewProperty(FloatProperty::kTypeId, "Text Y Padding", offsetof(CTextWindow, mfTextYPad));
    if (!l.AllAdded())
        Log::Error("CTextWindow", "not every property of the text window could be registered");
}
#pragma GCC diagnostic pop

CTextWindow::CTextWindow()
{
    // Keeps maText a valid empty string until _keepText first fills it.
    maText[0] = 0;
}

// The sizes are scaled in place, so this must run once per object: with a scaleX of 2 a width of
// 100 becomes 200, and a second run would make it 400.
uint32_t CTextWindow::_onPostStuff()
{
    const uint32_t result = CWindow::_onPostStuff();
    if (result != 0)
        return result;
    if (sacTextTag[0])
    {
        static const unsigned short kEmpty = 0;
        const unsigned short* text = lookUp(sacTextTag);
        // The static empty string keeps mpString non-null, so _updateText still sets the label's
        // string.
        mpString = text ? text : &kEmpty;
    }
    float scaleX = 1.0f, scaleY = 1.0f;
    RenderSys::GetLogicalPixelScale(scaleX, scaleY);
    mfWidth *= scaleX;
    mfLineHeight *= scaleY;
    mfTextXPad *= scaleX;
    mfTextYPad *= scaleY;
    return 0;
}

uint32_t CTextWindow::_onInit()
{
    const uint32_t result = CWindow::_onInit();
    if (result != 0)
        return result;
    _updateSpriteBank();
    // mpString is null when the record had no tag; _updateText then sets just the colour,
    // justification and size.
    _updateText(mpString);
    _updateDimensions();
    return result;
}

void CTextWindow::_makeWindow()
{
    CWindow::_makeWindow();
    // A second call must not add a second label, and without a top-level widget there is nothing
    // to attach one to.
    if (!mpTopLevel || mpLabel)
        return;
    // A text window only tells: it never takes the input focus.
    mpTopLevel->SetFlags(Qorv::TopLevelWidget::kFlagNeverFocus);
    using Pack = Qorv::PackingWidget;
    auto* container = static_cast<Pack*>(mpTopLevel->CreateChild(Qorv::Widget::kTypePacking, "TextWindowContainer"));
    if (!container)
        return;
    mpLabel = static_cast<Qorv::TextLabelWidget*>(
        container->CreatePackedChild(Qorv::Widget::kTypeTextLabel, "TextWindowText", Pack::kSideBottom, Pack::kFillNone,
                                     true, Pack::kXAlignCentre, Pack::kYAlignCentre));
}

void CTextWindow::_onDisable()
{
    Hide();
    CWindow::_onDisable();
}

// A failed lookup leaves the old text in place. On success mpString keeps the looked-up pointer
// itself, not a copy.
bool CTextWindow::SetTextFromStringTable(const char* tag)
{
    const unsigned short* text = lookUp(tag);
    if (!text)
        return false;
    mpString = text;
    _updateText(text);
    return true;
}

void CTextWindow::SetText(const unsigned short* text)
{
    // The caller's text may not outlive the call, so no pointer to it is kept here; maText takes
    // the copy.
    mpString = nullptr;
    if (!text)
        maText[0] = 0;
    _updateText(text);
}

// Cuts the text so that the zero still fits: a capacity of 4 would keep "HEL" of "HELLO". The text
// must not be null, which _updateText checks.
void CTextWindow::_keepText(const unsigned short* text)
{
    unsigned n = 0;
    for (; text[n] && n + 1 < kTextCapacity; ++n)
        maText[n] = text[n];
    maText[n] = 0;
}

void CTextWindow::_updateSpriteBank()
{
    if (mpLabel)
        mpLabel->SetSpriteBank(macFontName);
}

void CTextWindow::_updateText(const unsigned short* text)
{
    // Looked up on every call, so a font loaded later counts from the next text change on.
    const Qorv::SpriteBank* bank = Qorv::SpriteBankManager::Instance().GetBankByName(macFontName);
    // This start value yields no extra width below, which is the result for a null text or a
    // missing font.
    float widest = mfWidth - kTextMargin;
    if (text)
    {
        _keepText(text);
        // Without its font the text measures nothing: the label keeps the wrap width.
        if (bank)
        {
            // Reset so that the measured width of the text replaces the start value.
            widest = 0.0f;
            Qorv::Text::CalcLineCount(bank, mfLineHeight, text, lengthOf(text), widest, mfWidth, 0.0f);
        }
        if (mpLabel)
            mpLabel->SetString(text);
    }
    if (mpLabel)
    {
        mpLabel->SetColor(mTextColor);
        mpLabel->GetTextResource().GetText().SetJustification(
            static_cast<Qorv::Text::TextJustification>(miJustification));
    }
    // With a wrap width of 200, a widest line of 230 gives 34 extra, so the label becomes 234
    // wide: the line plus its margin. A line of up to 196 gives none.
    mfExtraWidth = widest > mfWidth - kTextMargin ? widest - mfWidth + kTextMargin : 0.0f;
    _updateDimensions();
}

// Must run again after any change to the sizes or the extra width, since the label holds its own
// values.
void CTextWindow::_updateDimensions()
{
    if (!mpLabel)
        return;
    mpLabel->SetWidth(mfWidth + mfExtraWidth);
    mpLabel->SetHeight(mfLineHeight);
    mpLabel->SetXPad(mfTextXPad);
    mpLabel->SetYPad(mfTextYPad);
}
