#pragma once
// A text window with a full background that fades in and out behind it: the
// mission report's start and result texts. The background is a second top
// level, "BackgroundTopLevel", showing sprite 0 of the window's background
// sprite bank; it comes and goes only while the owner has asked for it
// (SetShowBackground), and one show or hide may be made at once instead of
// faded (SetSkipFade, cleared when used). A window without its background
// bank fails to link. Main thread only.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "framework/windows/CTextWindow.h"

namespace Qorv {
class TopLevelWidget;
}
class CSpriteBank;

class CFadeBackTextWindow : public CTextWindow
{
public:
    static constexpr unsigned int kNameSize = 32;

    CFadeBackTextWindow() = default;
    // Lets the screen manager go of the background and destroys it.
    ~CFadeBackTextWindow() override;

    QORV_PLACEABLE_CLASS(CFadeBackTextWindow)
    QORV_CLASS_PROPERTY_LIST(CFadeBackTextWindow)

    void SetShowBackground(bool on) { mbShowBackground = on; }
    bool GetShowBackground() const { return mbShowBackground; }
    void SetSkipFade(bool on) { mbSkipFade = on; }
    bool GetSkipFade() const { return mbSkipFade; }
    float GetFadeInTime() const { return mfFadeInTime; }
    float GetFadeOutTime() const { return mfFadeOutTime; }
    // Read and kept; the background always shows sprite 0.
    float GetSpriteIndex() const { return mfSpriteIndex; }
    Qorv::TopLevelWidget* GetBackground() const { return mpBackground; }

protected:
    uint32_t _onLink() override;
    void _show() override;
    void _hide() override;
    void _makeWindow() override;

private:
    // Fade over the time, or pop when the time is not above 0 or the skip
    // flag is set (which it then clears).
    void _chooseTransition(float seconds);
    // The bank object; null once it has gone.
    CSpriteBank* _bank() const;

    char macBankName[kNameSize] = {};
    float mfSpriteIndex = 0.0f;
    float mfFadeInTime = 0.5f;
    float mfFadeOutTime = 0.5f;
    Qorv::TopLevelWidget* mpBackground = nullptr; // owned
    uint32_t muBankHandle = 0;
    bool mbShowBackground = false;
    bool mbSkipFade = false;
};
