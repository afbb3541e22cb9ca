#pragma once
// A HUD fill meter: the sprite is the fill, squeezed to the progress from its
// aligned edge, with an optional background and two end caps that follow the
// fill's ends. The progress can move to a target at constant speed over a
// time and then run a completion agent once (pre-collision step).
#include "engine/collision/maths/DampedFloat.h"
#include "framework/hud/CHudSprite.h"
#include "framework/object/PlaceableClass.h"

#include <memory>

namespace Qorv {
class Agent;
}

class CHudMeter : public CHudSprite
{
public:
    CHudMeter();
    ~CHudMeter() override; // frees a kept agent

    QORV_PLACEABLE_CLASS(CHudMeter)
    void PreCollideUpdate(float dt) override;

    void SetMeterProgress(float progress); // snaps, unclamped
    // Moves to target (clamped to 0..1) in seconds and then runs the agent, which the meter
    // owns. A target equal to the progress does nothing (the agent is freed unused).
    void SetMeterProgressInTime(float target, float seconds, Qorv::Agent* agent);
    void StopMeterProgressIfMoving(); // freezes; a kept agent is freed without running
    float GetMeterProgress() const { return mProgress.GetValue(); }
    void SetBottomOffsetFraction(float fraction);
    void SetFlashingFraction(float fraction) { mfFlashingFraction = fraction; }
    // The part of the meter's width the fill covers for the progress now.
    float GetFillFraction() const;
    bool IsMoving() const { return mbMoving; }

    void SetBackground(CHudSprite* sprite) { mBackground.Set(sprite); }
    void SetEndCaps(CHudSprite* left, CHudSprite* right)
    {
        mLeftCap.Set(left);
        mRightCap.Set(right);
    }
    void SetFlashBackground(bool flash) { mbFlashBackground = flash; }

    QORV_CLASS_PROPERTY_LIST(CHudMeter)

protected:
    uint32_t _onLink() override;
    void _handleSize() override;
    void _onStartFlashing() override;
    void _onStopFlashing() override;

private:
    void _placeEndCaps(float fillWidth, float height);

    bool mbFlashBackground = false; // "Flash background when meter flashes"
    float mfBottomOffsetFraction = 0.0f;
    float mfFlashingFraction = 0.0f;
    float mfFillScale = 1.0f;
    DampedFloat mProgress;
    bool mbMoving = false;
    float mfTimeLeft = 0.0f;         // the move ends when its seconds are up, not a tick later
    void* mpBackgroundRef = nullptr; // "Background CHudSprite", as read
    void* mpLeftCapRef = nullptr;    // "Left Endcap", as read
    void* mpRightCapRef = nullptr;   // "Right Endcap", as read
    CHudRef<CHudSprite> mBackground;
    CHudRef<CHudSprite> mLeftCap;
    CHudRef<CHudSprite> mRightCap;
    std::unique_ptr<Qorv::Agent> mpAgent;
};
