#pragma once
// Asset handler of type "TEXT": the payload is the text's bytes; the asset is a
// terminated copy (token "TextRsrc"), freed at the level flush.

namespace Qorv {

class SerialData;

class TextResource
{
public:
    static constexpr char kTypeName[] = "TEXT";

    static void Init(); // registers the handler

    static bool HandleAssetFn(SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};

} // namespace Qorv
