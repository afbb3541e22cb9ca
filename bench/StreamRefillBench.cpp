// Disc streams: three stereo PCM streams played for 30 s of audio (10,000
// audio frames, rendered ten times as fast as they play) with their reads on the
// disc worker, beside a plain 64 KiB host read of the same files in the same
// run. A refill is timed from the audio frame that asks for it to the
// completion of its right half; the main thread issues queued reads before
// every frame, so the figure is the disc's part of the latency (the game adds
// up to one tick of 33 ms per half). The slowest refill should stay within a
// tenth of a PCM half lap (1.02 s).
#include "engine/sound/Device.h"
#include "engine/sound/Event.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/Stream.h"
#include "framework/sound/SoundManager.h"
#include "platform/HostDisc.h"
#include "platform/audio/AudioOutput.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/sound/AudWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Qorv::Sound;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kStreams = 3;
constexpr uint32_t kSeconds = 30;
constexpr uint32_t kFrames = kSeconds * 32000 / 96;
constexpr std::chrono::microseconds kPace(300); // a tenth of a 3 ms frame

struct SDisc
{
    std::string root;

    SDisc()
    {
        char pattern[] = "/tmp/qorv-bench-XXXXXX";
        root = mkdtemp(pattern);
        std::vector<int16_t> left(kSeconds * 32000);
        std::vector<int16_t> right(left.size());
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = int16_t(9000.0 * std::sin(double(i) * 0.05));
            right[i] = int16_t(9000.0 * std::sin(double(i) * 0.08));
        }
        std::vector<uint8_t> file;
        Qorv::Tools::AudWriter::Write(Qorv::Tools::EAudFormat::kPcm16, left, right, file);
        for (uint32_t i = 0; i < kStreams; ++i)
            Qorv::Tools::WriteDiscFile(root, "AUDIO/BGM/Bench" + std::to_string(i) + ".AUD", file);
    }
    ~SDisc() { std::filesystem::remove_all(root); }
};

SDisc& Disc()
{
    static SDisc disc;
    return disc;
}

void BM_StreamRefillLatency(benchmark::State& state)
{
    Qorv::Platform::DiscSetRoot(Disc().root.c_str());
    double slowest = 0.0;
    double total = 0.0;
    uint64_t refills = 0;
    for (auto _ : state)
    {
        SoundMgr::Init(SoundManager::GetEngineRecord());
        Device* device = DeviceMgr::mpDevice;
        device->Flush(0.0f);
        // Reads complete on the disc worker as they will, not before each frame.
        Qorv::Audio::SetAudioServeHook(nullptr);
        Stream* streams[kStreams];
        StreamFileInfo files[kStreams];
        for (uint32_t i = 0; i < kStreams; ++i)
        {
            const EventID owner = Event::EventStreamAllocate();
            Event::GetEvent(owner)->muFlags = Event::kFlagStereo | Event::kFlagLoop;
            Event::GetEvent(owner)->muStreamFormat = 1;
            streams[i] = Stream::GetStream(Stream::AcquireStream(owner, 0));
            std::snprintf(files[i].macPath, sizeof(files[i].macPath), "AUDIO/BGM/Bench%u.AUD", i);
            streams[i]->PreLoad(&files[i]);
        }
        for (uint32_t i = 0; i < kStreams; ++i)
            while (streams[i]->GetStatus() != kStreamReady)
                device->Flush(0.0f);
        for (Stream* stream : streams)
            stream->Play(0, true);

        const Clock::time_point start = Clock::now();
        Clock::time_point asked[kStreams];
        bool inFlight[kStreams] = {};
        for (uint32_t frame = 0; frame < kFrames; ++frame)
        {
            device->Flush(1.0f / 30.0f);
            Qorv::Audio::PumpAudioFrames(1, nullptr);
            const Clock::time_point now = Clock::now();
            for (uint32_t i = 0; i < kStreams; ++i)
            {
                const bool flying = (streams[i]->CurrentInfo()->muFlags & STRMInfo::kFlagReadInFlight) != 0;
                if (flying && !inFlight[i])
                    asked[i] = now;
                if (!flying && inFlight[i])
                {
                    const double us = std::chrono::duration<double, std::micro>(now - asked[i]).count();
                    slowest = std::max(slowest, us);
                    total += us;
                    ++refills;
                }
                inFlight[i] = flying;
            }
            // Ten times as fast as the audio plays: the worker gets the time
            // between frames, as it would beside an audio thread.
            std::this_thread::sleep_until(start + kPace * (frame + 1));
        }
        SoundMgr::Shutdown();
    }
    state.counters["slowest_refill_us"] = slowest;
    state.counters["mean_refill_us"] = refills ? total / double(refills) : 0.0;
    state.counters["refills"] = double(refills);
}
BENCHMARK(BM_StreamRefillLatency)->Unit(benchmark::kMillisecond)->Iterations(1);

// The baseline: one 64 KiB host read from the same files.
void BM_PlainHostRead64K(benchmark::State& state)
{
    Qorv::Platform::DiscSetRoot(Disc().root.c_str());
    const int descriptor = Qorv::Platform::DiscOpen(Qorv::Platform::DiscLookup("AUDIO/BGM/Bench0.AUD"));
    const uint32_t size = Qorv::Platform::DiscEntrySize(Qorv::Platform::DiscLookup("AUDIO/BGM/Bench0.AUD"));
    std::vector<uint8_t> buffer(0x10000);
    uint32_t offset = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Qorv::Platform::DiscRead(descriptor, buffer.data(), 0x10000, offset));
        offset = (offset + 0x10000) % (size - 0x10000);
    }
    Qorv::Platform::DiscClose(descriptor);
}
BENCHMARK(BM_PlainHostRead64K)->Unit(benchmark::kMicrosecond);

} // namespace
