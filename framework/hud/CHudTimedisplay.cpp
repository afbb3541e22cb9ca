/*
 * Prints a time as minutes and seconds and flashes it below a threshold. The time comes from
 * SetTime or, once a timer is bound, from that timer on each frame; both paths end in _refresh,
 * which clamps, prints and decides about the flash. The base class then steps the flash colours.
 */
#include "framework/hud/CHudTimedisplay.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/CSimpleTimer.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>

QORV_REGISTER_PLACEABLE(CHudTimedisplay, CHudText)
QORV_REGISTER_PROPERTY_LIST(CHudTimedisplay)

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudTimedisplay::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Flash on Time Less Than",
                                 offsetof(CHudTimedisplay, mfFlashThreshold));
}
#pragma GCC diagnostic pop

// With these defaults the limits cut nothing off, and no time is below the threshold, so the
// display does not flash until one is set.
CHudTimedisplay::CHudTimedisplay() : mfUpper(FLT_MAX), mfLower(-FLT_MAX), mfFlashThreshold(-FLT_MAX)
{}

CHudTimedisplay::~CHudTimedisplay()
{
    CGameObject::DestroyObject(GetTimer());
}

void CHudTimedisplay::SetLimits(float lower, float upper)
{
    mfLower = lower;
    mfUpper = upper;
}

CSimpleTimer* CHudTimedisplay::GetTimer() const
{
    // Handle 0 stands for no timer. The lookup is repeated on each call, so a timer that has
    // destroyed itself is noticed.
    CGameObject* object = muTimer ? CGameObject::FromHandle(muTimer) : nullptr;
    return object ? static_cast<CSimpleTimer*>(object->GetAs(&CSimpleTimer::s_ClassInfo)) : nullptr;
}

void CHudTimedisplay::SetTimer(CSimpleTimer* timer)
{
    if (!timer)
        return;
    CSimpleTimer* previous = GetTimer();
    // Binding the same timer again must not destroy it.
    if (previous != timer)
        CGameObject::DestroyObject(previous);
    CGameObject::UnManageObject(timer);
    muTimer = timer->GetHandle();
    mfTime = timer->GetTimeLeft();
    _refresh();
}

void CHudTimedisplay::SetTime(float seconds)
{
    mfTime = seconds;
    _refresh();
}

void CHudTimedisplay::PerFrameUpdate(float dt)
{
    // When the timer has gone, mfTime keeps the last value read and the display stays on it.
    if (const CSimpleTimer* timer = GetTimer())
        mfTime = timer->GetTimeLeft();
    _refresh();
    CHudText::PerFrameUpdate(dt);
}

void CHudTimedisplay::_refresh()
{
    mfTime = mfTime < mfLower ? mfLower : (mfTime > mfUpper ? mfUpper : mfTime);
    // Keep the minutes within what the text can print.
    const float time = mfTime < -1.0e9f ? -1.0e9f : (mfTime > 1.0e9f ? 1.0e9f : mfTime);
    int minutes = static_cast<int>(time / 60.0f);
    // 64.5 gives 1 minute and 4.5 seconds, rounded up to "1:05". 59.5 rounds up to 60 seconds,
    // which the carry below turns into "1:00".
    int seconds = static_cast<int>(std::ceil(time - 60.0f * static_cast<float>(minutes)));
    if (seconds == 60)
    {
        seconds = 0;
        ++minutes;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%1d:%02d", minutes, seconds);
    SetTextNumeric(text);
    if (!GetFlashParams())
        return;
    // This runs on every refresh; FlashStart ignores the call during a flash, but starts a new one
    // if a timed flash has run out while the time is still below.
    if (mfTime < mfFlashThreshold)
        FlashStart();
    else if (IsFlashing()) // a stopped flash would put back a colour set since
        FlashStop();
}
