#pragma once
// Asset handler of type "TEXTUREREF": the payload is a texture's name. The
// asset is the terminated name (token "Texture Ref"); an asset property that
// refers to it receives the texture of that name, or null.

namespace Qorv {

class SerialData;

class TextureReferenceHandler
{
public:
    static constexpr char kTypeName[] = "TEXTUREREF";

    static void Init(); // registers the handler

    static bool HandleAssetFn(SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
    // Stores the texture named by the asset in the field (a Raster* slot).
    static void HandlePropFn(void* name, void* field);
    static void DestroyPropFn(void* asset);
};

} // namespace Qorv
