#pragma once
// Asset handler of type "ANIM": a u32 event-track flag, the event track when
// the flag is set, then an animation file. The asset is the animation with the
// track attached; the level flush releases both.

namespace Qorv {

class SerialData;

class AnimHandler
{
public:
    static constexpr char kTypeName[] = "ANIM";

    static void Init(); // registers the handler

    static bool HandleAssetFn(SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};

} // namespace Qorv
