#pragma once
// A streamed sound (music, long speech). While enabled it holds one engine
// stream event and is a candidate of the stream scheduler in SoundManager,
// which decides when its data is loaded and when it plays; disabling withdraws
// it. The start agent runs once when playback begins and the completion agent
// once when it ends or the event is released; the stream owns both.
//
// Subclasses name the file to play: CAudioSingleStream one, CAudioRandomStream
// one of up to ten chosen on each enable.
#include "engine/core/containers/MathListPicker.h"
#include "engine/core/math/Vector3.h"
#include "engine/sound/Event.h"
#include "engine/sound/Stream.h"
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
        kFlagLooping = 0x1,
        kFlag3D = 0x2,
        kFlagManualStart = 0x4,     // only preloaded by the scheduler; StartStream plays it
        kFlagStaysRegistered = 0x8, // a candidate again when it ends, fails or is pushed out
        kPreloadFlags = kFlagManualStart | kFlagStaysRegistered, // preloaded ahead, started by its owner
    };

    static constexpr const char* spszStreamPath = "AUDIO/BGM";
    static constexpr const char* spszStreamExtension = ".AUD";

    CAudioStream();
    ~CAudioStream() override;

    QORV_RUNTIME_CLASS(CAudioStream)
    QORV_CLASS_PROPERTY_LIST(CAudioStream)

    virtual Qorv::Sound::StreamFileInfo* GetStreamFileInfo() = 0;

    // Each replaces (and deletes) the previous agent.
    void SetStartAgent(Qorv::Agent* agent);
    void SetCompletionAgent(Qorv::Agent* agent);
    void Pause();
    void Resume();

    // Null while disabled, or when the engine had no free stream event.
    Qorv::Sound::EventStream* GetSoundEvent() const { return mpEvent; }
    bool HasStarted() const { return muStarted != 0; }

    // Turns a bare name into the disc path of its file: the current language's
    // folder when the file is there, else the language-independent one. False
    // for an empty name, a name with separators or "..", or a path too long.
    static bool _fixUpStreamFileInfo(Qorv::Sound::StreamFileInfo* info);

    Qorv::Vector3 mLocation{0.0f, 0.0f, 0.0f};
    float mfFalloffMin = 0.0f;
    float mfFalloffMax = 0.0f;
    float mfMinVolume = 0.0f; // above 0 the stream is audible everywhere
    float mfVolume = 1.0f;
    uint32_t muPriority = 0; // higher wins
    int32_t miFadeInFrames = 0;
    int32_t miFadeOutFrames = 0;
    uint32_t muCategory = 2; // SoundManager::ESoundCategory; music unless the data says otherwise
    uint32_t muChannels = 0; // 1: a stereo file
    uint32_t muStreamFormat = 0;
    uint32_t muStreamFlags = 0;

protected:
    // Subclasses call these first.
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;

    void _runStartAgent();
    void _runCompletionAgent();
    // Status hook of single and random streams; user is the stream.
    static void _eventHook(Qorv::Sound::Event* event, Qorv::Sound::EEventStatus status, void* user);
    void _installHook();

private:
    Qorv::Sound::EventStream* mpEvent = nullptr; // from the engine's pool
    uint8_t muStarted = 0;
    std::unique_ptr<Qorv::Agent> mpStartAgent;
    std::unique_ptr<Qorv::Agent> mpCompletionAgent;
};

// One file, named by "Stream_Name".
class CAudioSingleStream : public CAudioStream
{
public:
    QORV_PLACEABLE_CLASS(CAudioSingleStream)
    QORV_CLASS_PROPERTY_LIST(CAudioSingleStream)

    Qorv::Sound::StreamFileInfo* GetStreamFileInfo() override { return &mFileInfo; }

    Qorv::Sound::StreamFileInfo mFileInfo;

protected:
    void _onEnable() override;
    uint32_t _onPostStuff() override;
};

// One of up to ten files ("Stream Name 0" to "Stream Name 9", no gaps, at
// least two), the next chosen by its picker on each enable.
class CAudioRandomStream : public CAudioStream
{
public:
    static constexpr unsigned int kMaxNames = 10;
    enum : uint8_t
    {
        kRandomEnabled = 0x80,
        kRandomCounted = 0x40, // counted in suTotalNumInstances by its user
    };

    QORV_PLACEABLE_CLASS(CAudioRandomStream)
    QORV_CLASS_PROPERTY_LIST(CAudioRandomStream)

    CAudioRandomStream();
    ~CAudioRandomStream() override;

    Qorv::Sound::StreamFileInfo* GetStreamFileInfo() override { return &maFileInfo[muCurrentIndex]; }
    uint8_t GetCurrentIndex() const { return muCurrentIndex; }
    uint8_t GetValidNameCount() const { return muValidNames; }

    // Counted random streams (AI voice lines) playing.
    static uint32_t suTotalNumInstances;
    // Plays the stream at a position as a voice line, counted, when no other
    // counted line plays; false (nothing plays) otherwise.
    bool StartCountedLine(const Qorv::Vector3& at);

    Qorv::Sound::StreamFileInfo maFileInfo[kMaxNames];
    uint32_t muCreationOrder = 0; // 0 random, 1 loop, 2 shuffle
    uint8_t muRandomFlags = 0;

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;

private:
    uint8_t muValidNames = 0;
    uint8_t muCurrentIndex = 0;
    Qorv::MathListPicker* mpPicker = nullptr;
};
