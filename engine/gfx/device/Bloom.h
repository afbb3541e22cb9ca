#pragma once
// The glow of the bright parts of the frame: extracted into a quarter-size
// buffer (by a luminance window or by subtracting a colour), spread by blur
// passes and added back onto the frame after the views are drawn.
#include "engine/core/math/Vector3.h"

#include <cstdint>

namespace Qorv {

class OffscreenBuffer;

class Bloom
{
public:
    enum Technique : int
    {
        kLuminance = 0,
        kSubtraction = 1,
    };

    // Defaults (the subtract colour stays), the frame copy and a quarter-size buffer.
    static void Init();
    static void Render();
    static void Reset(); // at a level flush: bloom off, the values kept
    static bool IsInitialized() { return sbInitialized; }

    static void SetEnabled(bool enabled) { sbEnabled = enabled; }
    static void SetBloomTechnique(Technique technique) { sBloomTechnique = technique; }
    static void SetIntensity(float intensity) { sfIntensity = intensity; }
    static void SetBlurPasses(int passes) { siNumPasses = passes; }
    static void SetSubtractionColor(unsigned char r, unsigned char g, unsigned char b);
    static void SetLuminanceCoefficients(const Vector3& coefficients) { svLuminanceCoeff = coefficients; }
    static void SetLuminanceLowThreshold(unsigned char threshold) { suLowThreshold = threshold; }
    static void SetLuminanceHighThreshold(unsigned char threshold) { suHighThreshold = threshold; }

    static bool IsEnabled() { return sbEnabled; }
    static Technique GetBloomTechnique() { return sBloomTechnique; }
    static float GetIntensity() { return sfIntensity; }
    static int GetBlurPasses() { return siNumPasses; }
    static const Vector3& GetLuminanceCoefficients() { return svLuminanceCoeff; }
    static unsigned char GetLuminanceLowThreshold() { return suLowThreshold; }
    static unsigned char GetLuminanceHighThreshold() { return suHighThreshold; }
    static const uint8_t* GetSubtractionColor() { return sauSubtractColor; }
    static OffscreenBuffer* GetBloomBuffer() { return spBloomBuffer; }

    // The luminance weights as 8-bit constants, 255 x coefficient truncated.
    static void GetLuminanceWeights(uint8_t weights[3]);
    // The weights the glow is added with (their count): 255 x intensity
    // (clamped to 0..255), then 255 x the rest for each further unit of
    // intensity, so 2.5 gives 255, 255 and 127; alpha takes only the first.
    static constexpr uint32_t kMaxGlowWeights = 65;
    static uint32_t GetGlowWeights(float intensity, uint8_t weights[kMaxGlowWeights]);
    // Forgets Init (tests).
    static void Shutdown();

private:
    static bool sbInitialized;
    static bool sbEnabled;
    static Technique sBloomTechnique;
    static float sfIntensity;
    static int siNumPasses;
    static Vector3 svLuminanceCoeff;
    static unsigned char suLowThreshold;
    static unsigned char suHighThreshold;
    static uint8_t sauSubtractColor[3];
    static bool sbDrawDebugViews;
    static OffscreenBuffer* spFrameBuffer;
    static OffscreenBuffer* spBloomBuffer;
};

// The general offscreen buffer that both the bloom and the depth blur use: the
// last one at least a quarter of the frame copy in each direction in RGBA, else
// a new one of exactly that size.
OffscreenBuffer* FindOrAllocateQuarterBuffer();

} // namespace Qorv
