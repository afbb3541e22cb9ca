#pragma once
// Depth of field: after a frame is drawn each pixel is mixed between the sharp
// frame and a blurred quarter-size copy by a factor looked up from its
// distance in a 256-entry table. The table comes from a focus distance and an
// amount (no blur before the focus, a linear ramp behind it) or from a level's
// ramp raster, and is rebuilt only after a change.
#include <cstdint>

namespace Qorv {

class OffscreenBuffer;
class Raster;

class DepthBlur
{
public:
    static constexpr unsigned int kTableSize = 256;

    static void Init();
    static void Render();
    static void Flush(); // at a level flush: the ramp is released
    static bool IsInitialized() { return sbInitialized; }

    static void SetEnabled(bool enabled) { sbEnabled = enabled; }
    static void SetAmount(float amount);       // clamped to 0..1
    static void SetFocusDistance(float focus); // clamped to 0..1
    // A 256 x 2 intensity-with-alpha raster becomes the ramp (one reference
    // held); anything else leaves no ramp.
    static void SetFocusDistanceFromRaster(Raster* ramp);

    static bool IsEnabled() { return sbEnabled; }
    static float GetAmount() { return sfBlurAmount; }
    static float GetFocusDistance() { return sfFocusDistance; }
    static Raster* GetFocusDistanceRamp() { return spFocusDistanceRamp; }
    static bool IsTableDirty() { return sbTlutDirty; }
    // Entries 0xFF00 | blur factor; rebuilt by Render when dirty (UpdateTable does it at once).
    static const uint16_t* GetTable() { return sauTable; }
    static void UpdateTable();

    // A, B and C of the perspective fog (near 0.05, far 1) whose factor
    // A / (B - z) - C, clamped and scaled to 255, is a stored depth z's
    // 8-bit distance: the table's index.
    static void GetDistanceFog(float fog[3]);
    static void Shutdown(); // tests

private:
    static bool sbInitialized;
    static bool sbEnabled;
    static float sfBlurAmount;
    static float sfFocusDistance;
    static Raster* spFocusDistanceRamp;
    static bool sbTlutDirty;
    static OffscreenBuffer* spFrameBuffer;
    static OffscreenBuffer* spDepthBuffer;
    static OffscreenBuffer* spBlurBuffer;
    static uint16_t sauTable[kTableSize];
};

} // namespace Qorv
