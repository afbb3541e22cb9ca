#pragma once
// Asset handler of type "RENDEROB": a render-object file; the asset is the render object, deleted at the level flush.

namespace Qorv {

class SerialData;

class RenderObjectHandler
{
public:
    static constexpr char kTypeName[] = "RENDEROB";

    static void Init(); // registers the handler

    static bool HandleAssetFn(SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};

} // namespace Qorv
