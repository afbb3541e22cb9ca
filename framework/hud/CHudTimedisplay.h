#pragma once
// A HUD text showing minutes and whole seconds ("1:05"), counting seconds up
// so that 0.5 s shows 0:01. Bound to a CSimpleTimer it shows that timer's
// time left every frame; the display then owns the timer and destroys it
// with itself. With flashing parameters it flashes below a threshold.
#include <cstdint>

#include "framework/hud/CHudText.h"
#include "framework/object/PlaceableClass.h"

class CSimpleTimer;

class CHudTimedisplay : public CHudText
{
public:
    CHudTimedisplay();
    ~CHudTimedisplay() override; // destroys the bound timer when it still exists

    QORV_PLACEABLE_CLASS(CHudTimedisplay)
    void PerFrameUpdate(float dt) override;

    void SetLimits(float lower, float upper);
    // Takes the timer out of the framework's care and owns it; a timer bound before is
    // destroyed. Null binds nothing.
    void SetTimer(CSimpleTimer* timer);
    CSimpleTimer* GetTimer() const; // null when none is bound or it has gone
    void SetTime(float seconds);    // shown at once; a bound timer overrides it next frame
    float GetTime() const { return mfTime; }
    void SetFlashThreshold(float seconds) { mfFlashThreshold = seconds; }

    QORV_CLASS_PROPERTY_LIST(CHudTimedisplay)

private:
    void _refresh();

    float mfTime = 0.0f;
    float mfUpper;
    float mfLower;
    float mfFlashThreshold; // "Flash on Time Less Than"
    // A handle, not a pointer: an expiring timer may destroy itself.
    uint32_t muTimer = 0;
};
