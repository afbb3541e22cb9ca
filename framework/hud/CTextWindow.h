#pragma once
// A named window that shows one UCS-2 text. Drawing joins with the 2D
// interface; the window keeps its text and whether it is shown.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CTextWindow : public CNamedObject
{
public:
    static constexpr unsigned int kTextCapacity = 512; // characters with the terminator

    CTextWindow();

    QORV_PLACEABLE_CLASS(CTextWindow)

    // Copies at most 511 characters; null clears the text.
    void SetText(const unsigned short* text);
    void SetTextFromStringTable(const char* tag);
    // seconds < 0 shows it until hidden.
    void Show(float seconds);
    void Hide() { mbShown = false; }

    bool IsShown() const { return mbShown; }
    const unsigned short* GetText() const { return maText; }

private:
    unsigned short maText[kTextCapacity];
    float mfDisplayTime = -1.0f;
    bool mbShown = false;
};
