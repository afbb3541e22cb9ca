#pragma once
// Asset handler of type "CUTSCENEDATA": the asset is a CCutsceneData, deleted
// at the level flush.

namespace Qorv {
class SerialData;
}

class CutsceneDataHandler
{
public:
    static void Init(); // registers the handler

    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};
