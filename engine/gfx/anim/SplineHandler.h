#pragma once
// Asset handler of type "SPLINE": a spline file; the level flush drops the asset's reference.

namespace Qorv {

class SerialData;

class SplineHandler
{
public:
    static constexpr char kTypeName[] = "SPLINE";

    static void Init(); // registers the handler

    static bool HandleAssetFn(SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};

} // namespace Qorv
