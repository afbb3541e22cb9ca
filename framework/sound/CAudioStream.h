#pragma once
// A named streamed sound. Enabling it allocates its sound event and, outside
// preload mode, plays it; disabling stops and releases it. The start agent runs
// when playback begins and the completion agent when it ends; the stream owns
// both.
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>
#include <memory>

namespace Qorv {
class Agent;
namespace Sound {
class Event;
}
} // namespace Qorv

class CAudioStream : public CNamedObject
{
public:
    enum : uint32_t
    {
        kFlag3D = 0x1,
        kFlagPreload = 0x2,
        kFlagPreloadPending = 0x4,
    };

    struct SFileInfo
    {
        char macFileName[64];
        uint32_t muStartOffset; // cleared before each play
    };

    CAudioStream();
    ~CAudioStream() override;

    QORV_RUNTIME_CLASS(CAudioStream)

    virtual SFileInfo* GetFileInfo() { return &mFileInfo; }

    // Each replaces (and deletes) the previous agent.
    void SetStartAgent(Qorv::Agent* agent);
    void SetCompletionAgent(Qorv::Agent* agent);
    void Pause();
    void Resume();
    // Playback began (runs the start agent) / reached its end (runs the completion agent).
    void Started();
    void Finish();

    Qorv::Sound::Event* GetSoundEvent() const { return mpEvent.get(); }
    bool IsPlaying() const { return mbPlaying; }

    Qorv::Vector3 mLocation{0.0f, 0.0f, 0.0f};
    uint32_t muStreamFlags = 0;
    unsigned int muPriority = 0;

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    static void _replace(std::unique_ptr<Qorv::Agent>& slot, Qorv::Agent* agent);

    SFileInfo mFileInfo = {};
    std::unique_ptr<Qorv::Sound::Event> mpEvent;
    std::unique_ptr<Qorv::Agent> mpStartAgent;
    std::unique_ptr<Qorv::Agent> mpCompletionAgent;
    bool mbPlaying = false;
};
