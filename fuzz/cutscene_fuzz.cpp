// Reads arbitrary bytes as the data of a cutscene: the first byte picks the
// cutscene-data payload (little-endian) or the keyframe image of its
// animation (big-endian). Neither reader may read past the bytes it is given,
// and a cutscene-data record that reads must name only strings it has.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/anim/AnimationImage.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"
#include "framework/media/CCutsceneData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The readers allocate through tokens: run them on the game's regions.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GameSpecific::SetupMemoryLayout();
    InitMemoryManager();
    SetCurrentMemoryRegion(kMemRegionLevel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> block(data + 1, data + size);
    const unsigned int blockSize = static_cast<unsigned int>(block.size());
    if (data[0] & 1)
    {
        Qorv::Animation animation;
        Qorv::AnimationImage::Decode(block.data(), blockSize, animation);
        return 0;
    }
    Qorv::MemSerialData stream;
    stream.Open(block.data(), blockSize, nullptr);
    CCutsceneData* cutscene = new CCutsceneData();
    if (cutscene && cutscene->Read(stream))
    {
        for (uint32_t i = 0; i < cutscene->GetEventCount(); ++i)
            if (cutscene->GetEvent(i).muString >= cutscene->GetStringCount())
                std::abort();
    }
    if (stream.GetPosition() > blockSize)
        std::abort();
    delete cutscene;
    return 0;
}
