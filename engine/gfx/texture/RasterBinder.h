#pragma once
// The render context's raster-binding object: four words, the last a bind
// count that the render system resets every frame. Binding a raster as a
// texture does nothing here; texture states bind themselves.
#include <cstdint>

namespace Qorv {

class Raster;

class RasterBinder
{
public:
    static RasterBinder* Create(); // zeroed; null when memory runs out
    static void Destroy(RasterBinder* binder);
    static void SetCurrent(RasterBinder* binder);
    static RasterBinder* GetCurrent() { return spCurrent; }
    static void ResetBindCount();
    static uint32_t GetBindCount() { return spCurrent ? spCurrent->mauWords[3] : 0; }
    bool BindAsTexture(uint32_t stage, Raster* raster);

private:
    static RasterBinder* spCurrent;
    uint32_t mauWords[4] = {0, 0, 0, 0};
};

} // namespace Qorv
