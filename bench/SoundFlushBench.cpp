// The sound device's per-tick flush with 150 positional events on 150 emitters
// heard by two listeners, beside a flush with nothing live, in the same run. A
// tick is 33.4 ms; the flush should stay within a hundredth of it.
#include "bench/BenchSound.h"
#include "engine/sound/BankBackend.h"
#include "engine/sound/Device.h"
#include "engine/sound/Event.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/Listener.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/VoiceBackend.h"
#include "framework/sound/SoundManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace Qorv::Sound;

// Every bank is loaded.
class LoadedBanks : public BankBackend
{
public:
    bool IsLoaded(uint8_t) override { return true; }
};

void StartEngine(int events)
{
    SoundMgr::Init(SoundManager::GetEngineRecord());
    SoundMgr::Reset(true);
    for (int i = 0; i < 2; ++i)
    {
        Listener* listener = SoundMgr::ListenerAllocate();
        listener->mPosition = Qorv::Vector3(float(i) * 4.0f, 0.0f, 0.0f);
        listener->mForward = Qorv::Vector3(0.0f, 0.0f, 1.0f);
        listener->Activate();
    }
    for (int i = 0; i < events; ++i)
    {
        Event* event = SoundMgr::EventSFXAllocate(uint8_t(i % 6), Event::kFlagPositional, nullptr);
        const float angle = float(i) * 0.0418879f;
        event->SetPos(Qorv::Vector3(20.0f * std::cos(angle), 1.0f, 20.0f * std::sin(angle)));
        event->SetFalloff(5.0f, 60.0f);
        event->mfVolumeNoiseAmplitude = 0.1f;
        event->mfVolumeNoiseFrequency = 2.0f;
        event->Start();
    }
}

void RunFlushes(benchmark::State& state, int events)
{
    LoadedBanks banks;
    QorvBench::PlainVoices voices;
    BankBackend::Install(&banks);
    VoiceBackend::Install(&voices);
    StartEngine(events);
    Device* device = DeviceMgr::mpDevice;
    for (auto _ : state)
        device->Flush(0.0333667f);
    SoundMgr::Shutdown();
    VoiceBackend::Install(nullptr);
    BankBackend::Install(nullptr);
}

void BM_SoundFlush150PositionalEvents(benchmark::State& state)
{
    RunFlushes(state, 150);
}
BENCHMARK(BM_SoundFlush150PositionalEvents);

// Baseline: the same flush with two listeners and nothing live.
void BM_SoundFlushEmpty(benchmark::State& state)
{
    RunFlushes(state, 0);
}
BENCHMARK(BM_SoundFlushEmpty);

} // namespace
