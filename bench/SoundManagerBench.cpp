// The sound manager's end-of-tick update with 150 positional sounds playing,
// heard by two listeners, beside the same update with no sound alive, in one
// run. A tick is 33.4 ms; the update should stay within a fiftieth of it.
#include "bench/BenchSound.h"
#include "engine/core/containers/LinkedList.h"
#include "engine/core/io/FileIO.h"
#include "engine/sound/Bank.h"
#include "engine/sound/VoiceBackend.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CGameObject.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/sound/BankSource.h"
#include "tools/lib/sound/BankWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qorv::Sound;

// Measures how much of a game tick the sound manager's update takes. A helper builds a small bank,
// writes it to a scratch directory and loads it through the normal disc path. The runner then
// brings up the lists, the voice backend and the manager, places two listeners and the requested
// number of looping sounds, and times nothing but the update call. Both benchmarks share that
// runner and differ just in the number of sounds, so their difference is the cost of the sounds.
constexpr float kTick = 0.0333667f;

// A bank of one looping tone on a scratch disc.
bool LoadBank(std::vector<uint8_t>& table)
{
    // The index table goes back through the parameter, so the caller decides how long its bytes
    // live. The image goes to disc and the table is passed in memory.
    Qorv::Tools::BankWriter writer;
    std::string error;
    if (!Qorv::Tools::BankSource::Build(
            R"({ "samples": [ { "tone": 220, "rate": 32000, "seconds": 1, "loop": true } ] })", "", writer, error))
        return false;
    char pattern[] = "/tmp/qorv-bench-sound-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real directory name from
    // here on.
    if (!mkdtemp(pattern))
        return false;
    Qorv::Tools::WriteDiscFile(pattern, "AUDIO/VBK/ENG/Bench.vbk", writer.BuildImage());
    Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
    Qorv::FileIO::SetDiscRoot(pattern);
    table = writer.BuildIndexTable();
    return SoundManager::LoadBank("AUDIO/VBK/ENG/Bench", table.data(), int(table.size()), false) == 0;
}

void RunUpdates(benchmark::State& state, int sounds)
{
    Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
    CGameObject::InitGlobalLists();
    QorvBench::PlainVoices voices;
    VoiceBackend::Install(&voices);
    SoundManager::Init(0);
    SoundManager::Reset(true);
    std::vector<uint8_t> table;
    if (!LoadBank(table))
    {
        state.SkipWithError("the bench bank did not load");
        return;
    }
    static SoundRefHandler::SoundRefInfo sReference = {0, 0};
    auto archetype = std::make_unique<CSoundSingleArchetype>();
    archetype->muCategory = SoundManager::kCategory3D;
    // Looping keeps the sounds from running out however many iterations the benchmark chooses; the
    // tone itself lasts one second.
    archetype->miSoundType = CSoundArchetype::kSoundTypeLooping;
    archetype->mfFalloffMin = 5.0f;
    archetype->mfFalloffMax = 60.0f;
    archetype->mpSoundRef = &sReference;
    archetype->ComputeFlags();
    for (uint8_t i = 0; i < 2; ++i)
    {
        SoundManager::TeleportListener(i, Qorv::Vector3(float(i) * 4.0f, 0.0f, 0.0f), Qorv::Vector3(0, 0, 0));
        SoundManager::UpdateListenerForward(i, Qorv::Vector3(0.0f, 0.0f, 1.0f));
        SoundManager::ActivateListener(i);
    }
    std::vector<CSound*> playing;
    for (int i = 0; i < sounds; ++i)
    {
        CSound* sound = SoundManager::CreatePersistent(archetype.get());
        // The step is 2 * pi / 150, so 150 sounds spread evenly round a circle of radius 20 and
        // sound 75 lies opposite sound 0. Each is about 16 to 24 units from either listener,
        // inside the falloff range of 5 to 60.
        const float angle = float(i) * 0.0418879f;
        sound->Teleport(Qorv::Vector3(20.0f * std::cos(angle), 1.0f, 20.0f * std::sin(angle)), Qorv::Vector3(0, 0, 0));
        sound->Play();
        playing.push_back(sound);
    }
    for (auto _ : state)
        SoundManager::Update(kTick);
    // Inverting the rate gives elapsed time / (iterations * kTick), the fraction of a tick one
    // update takes. An average of 0.667 ms reads as about 0.02, which is the fiftieth.
    state.counters["tick_share"] = benchmark::Counter(double(state.iterations()) * kTick,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (CSound* sound : playing)
        SoundManager::DestroySound(sound);
    SoundManager::Reset(true);
    VoiceBackend::Install(nullptr);
}

void BM_SoundManagerUpdate150PositionalSounds(benchmark::State& state)
{
    RunUpdates(state, 150);
}
BENCHMARK(BM_SoundManagerUpdate150PositionalSounds);

// Baseline: the same update with two listeners and no sound alive.
void BM_SoundManagerUpdateEmpty(benchmark::State& state)
{
    RunUpdates(state, 0);
}
BENCHMARK(BM_SoundManagerUpdateEmpty);

} // namespace
