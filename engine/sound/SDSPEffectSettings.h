#pragma once
// One setting of the device's global hardware effect (reverb or delay): what a
// placed DSP-effect parameter object describes.
#include <cstdint>

struct SDSPEffectSettings
{
    uint32_t muType = 0;     // 0 none, 1-5 reverb presets, 6 and 9 delay presets, 7 and 8 free delays
    float mfWet = 1.0f;      // effect volume
    float mfDelay = 1.0f;    // echo/delay effects
    float mfFeedback = 1.0f; // echo/delay effects
    float mfFadeIn = 0.5f;   // s
    float mfFadeOut = 0.5f;  // s
};
