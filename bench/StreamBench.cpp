// Reading a 64 MiB zlib-compressed file through the engine's streams, beside
// plain inflate of the same bytes in memory (the baseline) in the same run.
// Every figure is uncompressed bytes per second, read in 64 KiB requests.
#include "engine/core/io/AsyncSerialData.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/FileSerialData.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/io/SimpleFileSerialData.h"
#include "engine/core/io/ZipSerialData.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/io/ZlibWriter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <zlib.h>

namespace {

// Compares decompression through the engine's stream classes with bare zlib on identical input.
// One data set is generated, compressed and written to a scratch disc root on first use, and all
// the benchmarks share it. Each iteration builds its chain of streams afresh, reads it to the end
// in fixed requests and checks the total length. The chains differ just in what feeds the zip
// stream: memory, a buffered file, an unbuffered file or a read-ahead over a file.
constexpr size_t kPlainSize = 64u << 20;
constexpr unsigned int kRequest = 64u << 10;

struct SStreamBenchData
{
    std::vector<uint8_t> compressed;
    std::string root;

    SStreamBenchData()
    {
        // Level-like data: runs of small records with a few random fields, so
        // it compresses to roughly a third like real level chunks.
        std::vector<uint8_t> plain(kPlainSize);
        uint32_t state = 0x12345678;
        for (size_t i = 0; i < plain.size(); ++i)
        {
            // A xorshift generator with a fixed seed, so every run compresses the same bytes.
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            // In each 16-byte record the first 5 bytes are random and the other 11 repeat the
            // record number's low byte. Byte 35 is random (35 % 16 = 3), while byte 40 is 40 / 16
            // = 2.
            plain[i] = (i % 16 < 5) ? uint8_t(state) : uint8_t(i / 16);
        }
        compressed = Qorv::Tools::CompressZlib(plain.data(), plain.size(), 6);
        char pattern[] = "/tmp/qorv-bench-XXXXXX";
        root = mkdtemp(pattern);
        Qorv::Tools::WriteDiscFile(root, "level.z", compressed);
        Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
        Qorv::FileIO::SetDiscRoot(root.c_str());
    }
    ~SStreamBenchData() { std::filesystem::remove_all(root); }
};

// Built once, on the first call. The benchmarks call it ahead of their timed loops, so generating
// and compressing 64 MiB is not measured. The scratch directory is removed when the static is
// destroyed at exit.
SStreamBenchData& _data()
{
    static SStreamBenchData data;
    return data;
}

void _drain(benchmark::State& state, Qorv::SerialData& stream)
{
    static std::vector<uint8_t> out(kRequest);
    size_t total = 0;
    // With an item size of 1 the result is a byte count. Short reads are fine; zero ends the loop,
    // so an early failure shows up as a wrong total below.
    while (unsigned int got = stream._read(out.data(), 1, kRequest, nullptr))
        total += got;
    if (total != kPlainSize)
        state.SkipWithError("short stream");
    benchmark::DoNotOptimize(out.data());
}

void BM_PlainInflateInMemory(benchmark::State& state)
{
    const std::vector<uint8_t>& compressed = _data().compressed;
    std::vector<uint8_t> out(kRequest);
    for (auto _ : state)
    {
        // Zeroed fields make zlib use its default allocator.
        z_stream z = {};
        inflateInit(&z);
        z.next_in = const_cast<Bytef*>(compressed.data());
        z.avail_in = static_cast<uInt>(compressed.size());
        size_t total = 0;
        int result = Z_OK;
        // Z_STREAM_END ends the loop normally. An error code ends it too, and the check on the
        // total then catches the missing bytes.
        while (result == Z_OK)
        {
            z.next_out = out.data();
            z.avail_out = kRequest;
            result = inflate(&z, Z_NO_FLUSH);
            // What is left in avail_out was not written, so the difference is this call's output.
            // The same 64 KiB buffer is overwritten each time, as in _drain.
            total += kRequest - z.avail_out;
        }
        inflateEnd(&z);
        if (total != kPlainSize)
            state.SkipWithError("short inflate");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlainSize);
}

void BM_ZipOverMemory(benchmark::State& state)
{
    std::vector<uint8_t>& compressed = _data().compressed;
    for (auto _ : state)
    {
        // A new pair each time, since draining leaves the streams at their end. The zip stream is
        // told the compressed size, not the plain one.
        Qorv::MemSerialData parent;
        parent.Open(compressed.data(), static_cast<unsigned int>(compressed.size()), nullptr);
        Qorv::ZipSerialData zip(&parent, static_cast<unsigned int>(compressed.size()));
        _drain(state, zip);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlainSize);
}

// Opens the compressed level on file, drains it through zip (behind a read-ahead
// of two request-sized buffers when asked) and closes the file.
template <class TFile>
void _drainZippedFile(benchmark::State& state, TFile& file, unsigned int size, bool readAhead)
{
    file.Open("level.z", TFile::kRead, nullptr);
    if (readAhead)
    {
        // The inner scope matters: zip is destroyed first, then the read-ahead, and both are gone
        // before the file beneath them is closed.
        Qorv::AsyncSerialData ahead(&file, kRequest, 2);
        Qorv::ZipSerialData zip(&ahead, size);
        _drain(state, zip);
    }
    else
    {
        Qorv::ZipSerialData zip(&file, size);
        _drain(state, zip);
    }
    file.Close(nullptr);
}

void BM_ZipOverBufferedFile(benchmark::State& state)
{
    unsigned int size = static_cast<unsigned int>(_data().compressed.size());
    for (auto _ : state)
    {
        // Construction, opening and closing are inside the timed loop, so they count towards the
        // throughput, spread over 64 MiB.
        Qorv::FileSerialData file(kRequest);
        _drainZippedFile(state, file, size, false);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlainSize);
}

void BM_ZipOverUnbufferedFile(benchmark::State& state)
{
    unsigned int size = static_cast<unsigned int>(_data().compressed.size());
    for (auto _ : state)
    {
        Qorv::SimpleFileSerialData file;
        _drainZippedFile(state, file, size, false);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlainSize);
}

// The level loader's chain: file, read-ahead of two 64 KiB buffers, zip.
void BM_ZipOverReadAheadFile(benchmark::State& state)
{
    unsigned int size = static_cast<unsigned int>(_data().compressed.size());
    for (auto _ : state)
    {
        Qorv::FileSerialData file(kRequest);
        _drainZippedFile(state, file, size, true);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPlainSize);
}

} // namespace

// One iteration inflates the whole 64 MiB, so a minimum of two seconds lets each figure average
// more of them.
BENCHMARK(BM_PlainInflateInMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZipOverMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZipOverBufferedFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZipOverUnbufferedFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZipOverReadAheadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
