/*
 * Builds a cutscene entirely in memory, from a small payload and an animation that does not move,
 * so a test needs no asset files. The constructor passes both to CCutscene through its static
 * fields, and the destructor clears those pointers again. If a step fails, the constructor stops
 * quietly, so a test should check IsPlaying before it relies on the cutscene.
 */
#pragma once
// A five-second cutscene that plays for the object's lifetime: made and
// played by the constructor, ended (without its end script) and destroyed
// by the destructor.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/media/CCutscene.h"
#include "framework/media/CCutsceneData.h"
#include "tools/lib/stream/AssetPayloads.h"

namespace QorvTest {

class PlayingCutscene
{
public:
    PlayingCutscene()
    {
        std::vector<uint8_t> payload = Qorv::Tools::AssetPayloads::CutsceneData("Skip", 2, {"go"}, {});
        Qorv::MemSerialData stream;
        if (!stream.Open(payload.data(), static_cast<unsigned int>(payload.size()), nullptr))
            return;
        mpData = std::make_unique<CCutsceneData>();
        if (!mpData->Read(stream))
            return;
        Qorv::AnimFactory::Init(nullptr);
        auto* keys = static_cast<Qorv::KeyframeAnimation*>(Qorv::Animation::Create(1));
        keys->AllocateTracks(3); // the least a cutscene's transform takes
        const float times[] = {0.0f, 5.0f};
        const Qorv::AnimKeyframe frames[] = {{}, {}};
        for (unsigned int t = 0; t < 3; ++t)
            keys->SetTrackKeys(t, t, times, frames, 2);
        keys->SetDuration(5.0f);
        mpAnimation.reset(keys);
        CCutscene::spAnimation = keys;
        CCutscene::spKeyframeData = mpData.get();
        CCutscene::sfDuration = 5.0f;
        mpCutscene = new CCutscene();
        mpCutscene->PostStuff();
        if (mpCutscene->Init() == 0)
            mpCutscene->Play(false);
    }
    // The cutscene is destroyed here in the body, and the data and the animation only afterwards,
    // as members. It therefore never outlives what it plays.
    ~PlayingCutscene()
    {
        if (!mpCutscene)
            return;
        mpCutscene->EndCutscene(false);
        CGameObject::DestroyObject(mpCutscene);
        CCutscene::spAnimation = nullptr;
        CCutscene::spKeyframeData = nullptr;
    }
    // A copy would end and destroy the same cutscene a second time.
    PlayingCutscene(const PlayingCutscene&) = delete;
    PlayingCutscene& operator=(const PlayingCutscene&) = delete;

    // Also false when the cutscene was made but Init failed, or when another one has become the
    // active cutscene.
    bool IsPlaying() const { return mpCutscene && CCutscene::GetActiveCutscene() == mpCutscene; }

private:
    std::unique_ptr<CCutsceneData> mpData;
    std::unique_ptr<Qorv::Animation> mpAnimation;
    CCutscene* mpCutscene = nullptr;
};

} // namespace QorvTest
