#pragma once
// Fakes behind the sound engine's voice, stream and bank backends, logging the
// calls that matter for ordering, and a fixture that starts the engine with
// the game's pool sizes on them and tears it down afterwards.
#include "engine/core/math/Vector3.h"
#include "engine/sound/BankBackend.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/StreamBackend.h"
#include "engine/sound/VoiceBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Qorv {
namespace Sound {
class Event;
class Listener;
} // namespace Sound
} // namespace Qorv

namespace QorvTest {

using CallLog = std::vector<std::string>;

class FakeVoices : public Qorv::Sound::VoiceBackend
{
public:
    static constexpr int kCount = 21;

    explicit FakeVoices(CallLog& log) : mLog(log) {}

    void UpdateEffects(Qorv::Sound::Device&, float) override { mLog.push_back("effects"); }
    void ResetVoices() override;
    void StopAllHwVoices() override { mLog.push_back("stop hw voices"); }
    uint8_t AcquireVoice(Qorv::Sound::EventID, uint32_t) override;
    void ReleaseVoice(uint8_t voice) override;
    Qorv::Sound::EVoiceStatus GetStatus(uint8_t voice) override { return maStatus[voice]; }
    void SetStatus(uint8_t voice, Qorv::Sound::EVoiceStatus status) override { maStatus[voice] = status; }
    bool IsFreedByAX(uint8_t voice) override;
    void SetVolPitch(uint8_t voice, float volume, float, float pitch) override;
    bool Enable(uint8_t voice) override;
    void Disable(uint8_t voice) override { maStatus[voice] = Qorv::Sound::kVoiceStopped; }
    void Kill(uint8_t voice) override { mLog.push_back("kill " + std::to_string(voice)); }
    void Pause(uint8_t voice) override { maStatus[voice] = Qorv::Sound::kVoicePaused; }
    void Resume(uint8_t voice) override { maStatus[voice] = Qorv::Sound::kVoicePlaying; }

    // The audio frame took the voice's hardware voice down (its sample ended).
    void EndSample(uint8_t voice) { mabFreedByAX[voice] = true; }

    int miFree = kCount; // voices the fake will still hand out
    float mafVolume[kCount] = {};
    float mafPitch[kCount] = {};

private:
    CallLog& mLog;
    Qorv::Sound::EVoiceStatus maStatus[kCount] = {};
    bool mabFreedByAX[kCount] = {};
};

class FakeStreams : public Qorv::Sound::StreamBackend
{
public:
    explicit FakeStreams(CallLog& log) : mLog(log) {}

    void ResetStreams() override { mLog.push_back("reset streams"); }
    void UpdateStreams(float) override { mLog.push_back("streams"); }
    uint16_t AcquireStream(Qorv::Sound::EventID, uint32_t) override;
    void ReleaseStream(uint16_t) override;
    Qorv::Sound::EStreamStatus GetStatus(uint16_t) override { return meStatus; }
    bool IsFreedByAX(uint16_t) override { return meStatus == Qorv::Sound::kStreamFree; }
    bool PreLoad(uint16_t, Qorv::Sound::StreamFileInfo*) override;
    void Play(uint16_t, int32_t, bool) override { meStatus = Qorv::Sound::kStreamPlaying; }
    void Stop(uint16_t, int32_t arg) override;

    Qorv::Sound::EStreamStatus meStatus = Qorv::Sound::kStreamFree;
    bool mbHeld = false; // one stream only
    Qorv::Sound::EventID mOwner = Qorv::Sound::EVENT_ID_NONE;

private:
    CallLog& mLog;
};

class FakeBanks : public Qorv::Sound::BankBackend
{
public:
    explicit FakeBanks(CallLog& log) : mLog(log) {}

    void ResetBanks() override;
    void UpdateBanks() override { mLog.push_back("banks"); }
    bool IsLoaded(uint8_t bank) override { return bank < 8 && mabLoaded[bank]; }
    uint8_t GetIndex(const Qorv::Sound::Bank* bank) override;
    // A stand-in pointer for bank i (never dereferenced).
    Qorv::Sound::Bank* Handle(uint8_t bank);

    bool mabLoaded[8] = {};

private:
    CallLog& mLog;
    char macBanks[8] = {};
};

// The game's start-up record: 16, 150, 16, 150, 150, 2, 8, 3, 6.
Qorv::Sound::InitStruct GameSoundRecord();

class SoundEngineTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Listener 0 active at the origin, facing +z.
    Qorv::Sound::Listener* AddListener(const Qorv::Vector3& position = Qorv::Vector3(0.0f, 0.0f, 0.0f));
    // An SFX event on loaded bank 0 in category 0; positional events get a
    // private emitter at the position with falloff 2 to 10.
    Qorv::Sound::Event* NewSFX(uint16_t flags = 0, const Qorv::Vector3& position = Qorv::Vector3(0.0f, 0.0f, 0.0f));
    void Flush(float dt = 1.0f / 30.0f);
    // Log entries since the last call.
    CallLog TakeLog();

    CallLog mLog;
    FakeVoices mVoices{mLog};
    FakeStreams mStreams{mLog};
    FakeBanks mBanks{mLog};
};

} // namespace QorvTest
