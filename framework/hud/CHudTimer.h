#pragma once
// A HUD text that counts time up or down in the simulation's pre-collision
// step, clamped to its limits, printed in one of four formats. With flashing
// parameters set at its last reset it flashes while below its warning time.
#include "framework/hud/CHudText.h"
#include "framework/object/PlaceableClass.h"

class CHudTimer : public CHudText
{
public:
    enum EFormat : int
    {
        kFormatSeconds = 0,                  // "65.50" with the decimal precision
        kFormatMinutesSeconds = 1,           // "1:5.50"
        kFormatSecondsHundredths = 2,        // "65:50"
        kFormatMinutesSecondsHundredths = 3, // "01:05:50"
    };

    CHudTimer();

    QORV_PLACEABLE_CLASS(CHudTimer)
    void PreCollideUpdate(float dt) override;

    void Reset(float seconds); // stops; the warning flash is armed when flashing parameters are set now
    void Start(bool countDown);
    void Stop(); // also stops flashing
    void SetWarningTime(float seconds) { mfWarningTime = seconds; }
    float GetTime() const { return mfTime; }
    void SetLimits(float lower, float upper);
    void SetFormat(int format, int precision)
    {
        miFormat = format;
        miPrecision = precision;
    }
    int GetDirection() const { return miDirection; }

    QORV_CLASS_PROPERTY_LIST(CHudTimer)

private:
    void _refresh();

    float mfTime = 0.0f;
    float mfWarningTime;
    int miPrecision = 2; // "Decimal Precision"
    int miDirection = 0; // 0 stopped, 1 up, -1 down
    float mfUpper;
    float mfLower;
    int miFormat = kFormatSeconds; // "Timer Format"
    bool mbWarningFlash = false;
};
