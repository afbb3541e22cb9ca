#pragma once
// A placed window: one top-level widget of the widget toolkit, a box of nine
// sprites of a sprite-bank object, aligned and offset on the screen, shown
// and hidden through its transition and optionally hiding itself a number of
// seconds after it came fully in. Positions are authored in logical pixels
// and scaled at the post step; the transition's phase times are authored per
// phase and made absolute there ("Time 3" counts from the end of "Time 1",
// like "Time 2"). A window without its border sprite bank fails to link.
// Hidden (not managed by the screen manager) until Show; while it shows or
// hides it is enabled, and it disables itself once fully hidden.
#include "engine/gfx/device/Color.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"
#include "framework/windows/CSpriteBank.h"

#include <cstdint>

namespace Qorv {
class TopLevelWidget;
}

class CWindow : public CNamedObject, public CUpdateObject
{
public:
    static constexpr unsigned kPieceCount = 9; // centre, NW, N, NE, E, SE, S, SW, W
    static constexpr unsigned kTransitionParamCount = 4;

    CWindow();
    ~CWindow() override; // lets the screen manager go of the window and destroys it

    QORV_PLACEABLE_CLASS(CWindow)
    QORV_CLASS_PROPERTY_LIST(CWindow)

    // seconds > 0: hides itself that long after its show transition ended; otherwise stays up.
    void Show(float seconds);
    void Hide() { _hide(); }
    // At once, without a transition.
    void FastHide();
    // The hiding clock, and showing / transitioning as the window sees them.
    void PerFrameUpdate(float dt) override;

    bool IsShown() const { return mbShown; }
    bool IsTransitioning() const { return mbTransitioning; }
    float GetShowTime() const { return mfShowTime; }
    float GetXOffset() const { return mfXOffset; }
    float GetYOffset() const { return mfYOffset; }
    // Moves the window to offsets in screen pixels (as the authored ones are once scaled).
    void SetOffset(float x, float y);
    const float* GetTransitionParams() const { return mafTransitionParams; }
    int GetTransitionType() const { return miTransitionType; }
    Qorv::TopLevelWidget* GetTopLevel() const { return mpTopLevel; }

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

    virtual void _show();
    virtual void _hide();
    virtual void _showDone() {}
    virtual void _hideDone() {}
    // Builds the top level once.
    virtual void _makeWindow();
    // Border, colours, offsets and transition onto the top level.
    void _updateWindow();
    // The border's sprite-bank object; null once it has gone.
    CSpriteBank* _borderBank() const;

    Qorv::TopLevelWidget* mpTopLevel = nullptr;

private:
    float mfXOffset = 0.4f;
    float mfYOffset = 0.4f;
    float mfShowTime = -1.0f;
    float mfBorderWidth = 5.0f;
    Qorv::Color mBorderColor = Qorv::Color(255, 255, 255, 255);
    Qorv::Color mBackgroundColor = Qorv::Color(255, 255, 255, 255);
    void* mpBorderBankObject = nullptr; // "Border Sprite Bank Name", as read
    uint32_t muBorderBankHandle = 0;    // the bank object may go first: looked up at each use
    int maiPieceSprites[kPieceCount] = {};
    int miTransitionType = 0;
    float mafTransitionParams[kTransitionParamCount] = {};
    int miXAlignment = 0;
    int miYAlignment = 2;
    bool mbWidgetMade = false;
    bool mbShown = false;
    bool mbTransitioning = false;
    bool mbIgnoreSafeArea = true;
};
