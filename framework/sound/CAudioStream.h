#pragma once
// A named streamed sound. Enabling it allocates its engine stream event (a 3-D
// stream's event gets an emitter of its own at the stream's location) and,
// outside preload mode, plays it; disabling frees the event. The start agent runs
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
class EventStream;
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

    // Null while disabled, or when the engine had no free stream event.
    Qorv::Sound::EventStream* GetSoundEvent() const { return mpEvent; }
    bool IsPlaying() const { return mbPlaying; }

    Qorv::Vector3 mLocation{0.0f, 0.0f, 0.0f};
    uint32_t muStreamFlags = 0;
    unsigned int muPriority = 0;
    uint8_t muCategory = 0; // the engine sound category of its event

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    static void _replace(std::unique_ptr<Qorv::Agent>& slot, Qorv::Agent* agent);

    SFileInfo mFileInfo = {};
    void _releaseEvent();

    Qorv::Sound::EventStream* mpEvent = nullptr; // from the engine's pool
    std::unique_ptr<Qorv::Agent> mpStartAgent;
    std::unique_ptr<Qorv::Agent> mpCompletionAgent;
    bool mbPlaying = false;
};
