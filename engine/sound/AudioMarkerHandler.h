#pragma once
// Asset handler of type "AUDIOMARKERDATA": audio marker data. Until the subsystem reads the
// format, the payload is kept as an opaque image.

namespace Qorv {
class SerialData;
}

class AudioMarkerHandler
{
public:
    static void Init(); // registers the handler

    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};
