#pragma once
// Asset handler of type "RENDERWORLD": a render-world file; the level flush drops the asset's reference.

namespace Qorv {

class SerialData;

class RenderWorldHandler
{
public:
    static constexpr char kTypeName[] = "RENDERWORLD";

    static void Init(); // registers the handler

    static bool HandleAssetFn(SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};

} // namespace Qorv
