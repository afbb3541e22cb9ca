#pragma once
// An arc meter beside the reticule: the target's health or brain health
// drawn by turning the texture of a second sprite (the bar) about the
// bottom-left corner of its source, a quarter turn from empty to full. The
// bar belongs to the meter and hangs on the meter's element. Main thread only.
#include "engine/2d/HudSprite.h"
#include "engine/collision/maths/DampedFloat.h"
#include "engine/gfx/device/Color.h"
#include "framework/hud/CHudSprite.h"
#include "framework/object/PlaceableClass.h"

class CHudTargetMeter : public CHudSprite
{
public:
    CHudTargetMeter();
    ~CHudTargetMeter() override;

    QORV_PLACEABLE_CLASS(CHudTargetMeter)
    QORV_CLASS_PROPERTY_LIST(CHudTargetMeter)

    // The fill snaps to the fraction (1 - fraction with "Inverse Fill"); with
    // "Always Show" a fraction of exactly 0 shows full.
    void SetMeterPercent(float fraction);
    // Showing or hiding redraws the arc at the next frame.
    void SetVisible(bool visible) override;
    void PerFrameUpdate(float dt) override;

    float GetFill() const { return mFill.GetValue(); }
    float GetLastDrawnFill() const { return mfLastDrawnFill; }
    bool IsBarAttached() const { return mbBarAttached; }
    Qorv::HudSprite& GetBar() { return mBar; }

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    void _initBarSprite();
    void _getBarDefaultSize(float& width, float& height) const;
    void _updateBarSprite();

    // Read.
    bool mbAlwaysShow = false;                       // "Always Show (for Debug use)"
    int miBarSpriteIndex = 0;                        // "Bar Sprite Index"
    float mfBarRotationBase = 0.0f;                  // "Bar Rotation Base (Degrees)"
    bool mbFlipBar = false;                          // "Flip Bar Horizontally "
    Qorv::Color mBarColor = Qorv::Color(0, 0, 0, 0); // "Bar Color"
    bool mbInverseFill = false;                      // "Inverse Fill (full is empty)"

    DampedFloat mFill;
    float mfLastDrawnFill = 0.0f;
    float mfBarRotation = 0.0f; // radians
    Qorv::HudSprite mBar;
    bool mbBarAttached = false;
    bool mbCornersCaptured = false;
    float mafCorners[8] = {}; // source top left, top right, bottom left, bottom right
    float mfSourceHeight = 0.0f;
};
