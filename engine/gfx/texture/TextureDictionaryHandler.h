#pragma once
// Asset handler of type "TEXTUREDICT": a texture-dictionary file. The asset is
// the dictionary's handle; the texture manager keeps the dictionary, so the
// handler has no destroy function. An installed callback hears of every
// dictionary right after it loads.

namespace Qorv {

class SerialData;

class TextureDictionaryHandler
{
public:
    static constexpr char kTypeName[] = "TEXTUREDICT";

    using Callback = void (*)(unsigned int dictionary);

    static void Init(); // registers the handler

    static bool HandleAssetFn(SerialData& data, unsigned int size, void*& asset);

    // Null at start. The front-end load swaps its own in and puts the old one back.
    static void SetTextureDictionaryCallback(Callback callback);
    static Callback GetTextureDictionaryCallback();
};

} // namespace Qorv
