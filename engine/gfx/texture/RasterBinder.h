#pragma once
// Least body of the raster binder: counts the rasters bound as textures in a
// frame; the render system resets the count after each swap.
namespace Qorv {

class RasterBinder
{
public:
    static void CountBind() { ++suBindCount; }
    static unsigned int GetBindCount() { return suBindCount; }
    static void ResetBindCount() { suBindCount = 0; }

private:
    static unsigned int suBindCount;
};

} // namespace Qorv
