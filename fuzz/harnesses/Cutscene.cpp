// Reads arbitrary bytes as the data of a cutscene: the first byte picks the
// cutscene-data payload (little-endian) or the "ANIM" asset record of its
// animation (big-endian: event track and animation file). Neither reader may
// read past the bytes it is given, and a cutscene-data record that reads must
// name only strings it has.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimHandler.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/media/CCutsceneData.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/gfx/AnimFileWriter.h"
#include "tools/lib/stream/AssetPayloads.h"

#include <cstdlib>
#include <memory>

namespace QorvFuzz {

bool Cutscene(const uint8_t* data, size_t size)
{
    if (size < 1)
        return false;
    std::vector<uint8_t> block(data + 1, data + size);
    const unsigned int blockSize = static_cast<unsigned int>(block.size());
    Qorv::MemSerialData stream;
    stream.Open(block.data(), blockSize, nullptr);
    if (data[0] & 1)
    {
        Qorv::AnimFactory::Init(nullptr);
        Qorv::CAnimEventIdStore::PreLoadStream();
        void* asset = nullptr;
        const bool accepted = Qorv::AnimHandler::HandleAssetFn(stream, blockSize, asset);
        if (accepted)
        {
            // Whatever was accepted must evaluate into a pose sized by its tracks.
            auto* animation = static_cast<Qorv::Animation*>(asset);
            std::unique_ptr<Qorv::AnimPose> pose(
                Qorv::AnimPose::Create(animation->GetAnimType(), animation->GetResultSpan()));
            if (pose)
            {
                animation->EvaluateAnim(pose.get(), animation->GetDuration() * 0.5f);
                pose->Blend(pose.get(), 0.5f);
            }
            Qorv::AnimHandler::DestroyAssetFn(asset);
        }
        Qorv::CAnimEventIdStore::FlushLevel();
        if (stream.GetPosition() > blockSize)
            std::abort();
        return accepted;
    }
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
    const std::vector<Payloads::SAnimEvent> events = {{0.25f, 0, "Step"}, {0.5f, 2, "Step"}};
    const std::vector<uint8_t> keyframes =
        Payloads::Anim(&events, Qorv::Tools::WriteAnimFile({{first, second}, {first}}));
    Qorv::Tools::SAnimSource split;
    split.type = 3;
    split.tracks.push_back({0, {first, second}, {first}});
    const std::vector<uint8_t> splitKeys = Payloads::Anim(nullptr, Qorv::Tools::WriteAnimFile(split));
    return {{"payload",
             WithControl(0, Payloads::CutsceneData("Intro", 1, {"Start", "End"}, {{0, 1, 0.25f}, {1, 2, 0.75f}}))},
            {"keyframes", WithControl(1, keyframes)},
            {"split", WithControl(1, splitKeys)}};
}

} // namespace QorvFuzz
