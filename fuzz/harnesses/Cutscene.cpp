// Reads arbitrary bytes as the data of a cutscene: the first byte picks the
// cutscene-data payload (little-endian) or the keyframe image of its
// animation (big-endian). Neither reader may read past the bytes it is given,
// and a cutscene-data record that reads must name only strings it has.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/anim/AnimationImage.h"
#include "framework/media/CCutsceneData.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/AnimationImageWriter.h"
#include "tools/lib/AssetPayloads.h"

#include <cstdlib>
#include <memory>

namespace QorvFuzz {

bool Cutscene(const uint8_t* data, size_t size)
{
    if (size < 1)
        return false;
    std::vector<uint8_t> block(data + 1, data + size);
    const unsigned int blockSize = static_cast<unsigned int>(block.size());
    if (data[0] & 1)
    {
        Qorv::Animation animation;
        return Qorv::AnimationImage::Decode(block.data(), blockSize, animation);
    }
    Qorv::MemSerialData stream;
    stream.Open(block.data(), blockSize, nullptr);
    std::unique_ptr<CCutsceneData> cutscene(new CCutsceneData());
    const bool accepted = cutscene && cutscene->Read(stream);
    if (accepted)
    {
        for (uint32_t i = 0; i < cutscene->GetEventCount(); ++i)
            if (cutscene->GetEvent(i).muString >= cutscene->GetStringCount())
                std::abort();
    }
    if (stream.GetPosition() > blockSize)
        std::abort();
    return accepted;
}

std::vector<SSeed> CutsceneSeeds()
{
    namespace Payloads = Qorv::Tools::AssetPayloads;
    Qorv::Tools::SAnimKey first, second;
    second.time = 0.5f;
    second.position[1] = 2.0f;
    const std::vector<uint8_t> keyframes = Qorv::Tools::WriteAnimationImage({{first, second}, {first}});
    return {{"payload",
             WithControl(0, Payloads::CutsceneData("Intro", 1, {"Start", "End"}, {{0, 1, 0.25f}, {1, 2, 0.75f}}))},
            {"keyframes", WithControl(1, keyframes)}};
}

} // namespace QorvFuzz
