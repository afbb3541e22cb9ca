#pragma once
// What every fuzz harness shares: the game's memory set-up, the table of
// harness bodies and the seeds each body is started from. A body runs one
// input and says whether the reader accepted it; the libFuzzer entry
// (FuzzMain.cpp) calls the one it is told to, and the seed test calls each
// with every seed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qorv {
namespace Log {
class Sink;
}
} // namespace Qorv

namespace QorvFuzz {

struct SSeed
{
    std::string mName;
    std::vector<uint8_t> mBytes;
};

using Body = bool (*)(const uint8_t* data, size_t size);
using SeedMaker = std::vector<SSeed> (*)();
// libFuzzer dictionary words, as raw bytes.
using DictionaryMaker = std::vector<std::string> (*)();

struct SHarness
{
    const char* mpName; // QORV_FUZZ_HARNESS's value and fuzz/seeds/<name>/
    Body mpBody;
    SeedMaker mpSeeds;
    // The body starts the whole game in its process: the seed test checks its
    // seeds but leaves running them to the fuzz executable.
    bool mbRunsTheGame = false;
    // Null: the harness has no dictionary.
    DictionaryMaker mpDictionary = nullptr;
};

// The memory regions as the game lays them out at start-up, with the level
// region current, and the property types every reader expects. Once per
// process; later calls do nothing.
void InitLikeTheGame();

// The shader and animation kinds a model's records name; once per process.
void InitModelFactories();
// Nothing of a released model may stay behind: its DMA resources are flushed,
// and a mesh still on the loading list or shader data still on the update list
// aborts.
void CheckModelReleased();

const std::vector<SHarness>& Harnesses();
// Null when there is no such harness.
const SHarness* FindHarness(const std::string& name);

// Writes the words in libFuzzer's dictionary format; false when the file
// cannot be written.
bool WriteDictionary(const std::vector<std::string>& words, const std::string& path);

// Seed helpers: a control byte in front of a payload, and text as bytes.
std::vector<uint8_t> WithControl(uint8_t control, const std::vector<uint8_t>& payload);
std::vector<uint8_t> TextBytes(const std::string& text);

// A private directory under the temporary directory, made on first use and
// the same for the rest of the run.
const std::string& ScratchDirectory(const char* harness);

// Makes a directory the disc for the lifetime of the object (starting the
// file system on first use) and puts the previous disc root back after. The
// disc indexes its files, sizes included, when it is set: write them first.
class DiscScope
{
public:
    explicit DiscScope(const std::string& root);
    ~DiscScope();
    DiscScope(const DiscScope&) = delete;
    DiscScope& operator=(const DiscScope&) = delete;

private:
    std::string mPrevious;
};

// Counts the warnings and errors logged while it lives, without printing
// them: readers report damage through the log, and a seed must raise none.
class LogWatch
{
public:
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    unsigned int Problems() const { return muProblems; }

private:
    class Counter;
    std::unique_ptr<Counter> mpCounter;
    Qorv::Log::Sink* mpPrevious;
    unsigned int muProblems = 0;
};

} // namespace QorvFuzz
