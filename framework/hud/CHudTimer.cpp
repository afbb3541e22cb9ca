/*
 * Counts a time up or down and prints it in the chosen format. Reset sets the time and leaves the
 * count stopped, Start picks a direction, and PreCollideUpdate then adds each step, switches the
 * warning flash and calls _refresh, which clamps the time and builds the text. The colours of the
 * flash are stepped by the base class in its own frame update.
 */
#include "framework/hud/CHudTimer.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>

QORV_REGISTER_PLACEABLE(CHudTimer, CHudText)
QORV_REGISTER_PROPERTY_LIST(CHudTimer)

namespace {

constexpr int kMaxPrecision = 9;
constexpr unsigned kShortFormatLength = 15; // formats 0 and 1 are cut here

// Truncation toward zero that stays defined for times beyond the int range.
int truncToInt(float value)
{
    // Just inside the range of a 32-bit int; converting a float outside that range is undefined.
    constexpr float kLimit = 2000000000.0f;
    return static_cast<int>(value < -kLimit ? -kLimit : (value > kLimit ? kLimit : value));
}

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudTimer::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Decimal Precision", offsetof(CHudTimer, miPrecision));
    sPropertyList.AddNewEnumProperty("Timer Format", offsetof(CHudTimer, miFormat), Qorv::PropertyValues::Range(0, 3));
}
#pragma GCC diagnostic pop

CHudTimer::CHudTimer() : mfWarningTime(-FLT_MAX), mfUpper(FLT_MAX), mfLower(-FLT_MAX)
{
    // No flashing parameters are set at this point, so the warning flash stays unarmed until a
    // Reset after they are.
    Reset(0.0f);
}

void CHudTimer::Reset(float seconds)
{
    mfTime = seconds;
    miDirection = 0;
    // Parameters set later do not arm the flash by themselves; Reset has to run again.
    mbWarningFlash = GetFlashParams() != nullptr;
    _refresh();
}

void CHudTimer::Start(bool countDown)
{
    miDirection = countDown ? -1 : 1;
}

void CHudTimer::Stop()
{
    miDirection = 0;
    FlashStop();
}

void CHudTimer::SetLimits(float lower, float upper)
{
    mfLower = lower;
    mfUpper = upper;
}

void CHudTimer::PreCollideUpdate(float dt)
{
    // A stopped timer does not reprint, so new limits or a new format show at the next Reset or
    // running step.
    if (miDirection == 0)
        return;
    // The direction serves as the sign: counting down from 10 with a step of 0.5 gives 9.5.
    mfTime += dt * static_cast<float>(miDirection);
    if (mbWarningFlash)
    {
        // The IsFlashing tests make each call happen at a crossing rather than at every step. A
        // time equal to the warning time does not flash.
        if (mfTime < mfWarningTime && !IsFlashing())
            FlashStart();
        else if (mfTime >= mfWarningTime && IsFlashing())
            FlashStop();
    }
    _refresh();
}

void CHudTimer::_refresh()
{
    mfTime = mfTime < mfLower ? mfLower : (mfTime > mfUpper ? mfUpper : mfTime);
    const int precision = miPrecision < 0 ? 0 : (miPrecision > kMaxPrecision ? kMaxPrecision : miPrecision);
    char text[64];
    switch (miFormat)
    {
        case kFormatMinutesSeconds:
        {
            const int minutes = truncToInt(mfTime / 60.0f);
            std::snprintf(text, sizeof(text), "%d:%.*f", minutes, precision,
                          static_cast<double>(mfTime - 60.0f * static_cast<float>(minutes)));
            // The cut limits the text to 15 characters. A shorter text already ended earlier, and
            // the buffer is longer than this index, so the write changes nothing there.
            text[kShortFormatLength] = '\0';
            break;
        }
        case kFormatSecondsHundredths:
        {
            // Both parts are truncated, not rounded, so the hundredths do not reach 100: 1.999
            // prints "01:99".
            const int seconds = truncToInt(mfTime);
            std::snprintf(text, sizeof(text), "%02i:%02i", seconds,
                          truncToInt(100.0f * (mfTime - static_cast<float>(seconds))));
            break;
        }
        case kFormatMinutesSecondsHundredths:
        {
            // Whole seconds are divided as integers: 125.25 gives 125 / 60 = 2 minutes, a rest of
            // 5.25, and so "02:05:25".
            const int minutes = truncToInt(mfTime) / 60;
            const float rest = mfTime - 60.0f * static_cast<float>(minutes);
            const int seconds = truncToInt(rest);
            std::snprintf(text, sizeof(text), "%02i:%02i:%02i", minutes, seconds,
                          truncToInt(100.0f * (rest - static_cast<float>(seconds))));
            break;
        }
        default: // formats without a definition print like format 0
            std::snprintf(text, sizeof(text), "%.*f", precision, static_cast<double>(mfTime));
            text[kShortFormatLength] = '\0';
            break;
    }
    SetTextNumeric(text);
}
