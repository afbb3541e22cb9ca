// Plays a damaged copy of the demo disc's second level: its placed objects
// are made, linked, initialised, run for a few frames and flushed, the way
// the game loads a level, so faults after reading (a reference kept to a
// destroyed object, a count that drives a loop) are reachable, not only the
// readers'. The input is a list of edits, four bytes each (a 24-bit position
// in the inflated instance chunk, then the byte to put there); the game is
// started once per process, on a scratch copy of the demo disc.
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/io/FileIO.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "fuzz/Harnesses.h"
#include "platform/GpuBackend.h"
#include "platform/HostTime.h"
#include "platform/Log.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/stream/StreamWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef QORV_DEMO_DISC
#define QORV_DEMO_DISC ""
#endif

namespace QorvFuzz {

namespace {

constexpr const char* kLevel = "Level2.stream";
constexpr const char* kFuzzLevel = "FuzzLevel.stream";
constexpr int kFrames = 4;
constexpr double kTick = 1.0 / 60.0;

uint64_t guTicks = uint64_t(1) << 50;

uint64_t levelTicks()
{
    return guTicks;
}

uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

bool inflateChunk(const std::vector<uint8_t>& file, size_t& at, std::vector<uint8_t>& out)
{
    if (at + 4 > file.size())
        return false;
    const uint32_t size = readU32(file, at);
    at += 4;
    if (size > file.size() - at)
        return false;
    z_stream zip = {};
    if (inflateInit(&zip) != Z_OK)
        return false;
    zip.next_in = const_cast<Bytef*>(file.data() + at);
    zip.avail_in = size;
    uint8_t buffer[65536];
    int result = Z_OK;
    while (result == Z_OK)
    {
        zip.next_out = buffer;
        zip.avail_out = sizeof buffer;
        result = inflate(&zip, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - zip.avail_out));
    }
    inflateEnd(&zip);
    at += size;
    return result == Z_STREAM_END;
}

// The demo level's two chunks, inflated.
struct SLevel
{
    std::vector<uint8_t> mAssets;
    std::vector<uint8_t> mInstances;
};

const SLevel& demoLevel()
{
    static const SLevel level = [] {
        SLevel read;
        std::ifstream in(std::string(QORV_DEMO_DISC) + "/" + kLevel, std::ios::binary);
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = 8 + Qorv::StreamHandler::kHeaderUnusedSize;
        if (file.size() < at || !inflateChunk(file, at, read.mAssets) || !inflateChunk(file, at, read.mInstances))
        {
            std::fprintf(stderr, "fuzz: no demo level at %s/%s\n", QORV_DEMO_DISC, kLevel);
            std::abort();
        }
        return read;
    }();
    return level;
}

// A copy of the demo disc, so the damaged level lies beside what it names.
const std::string& discRoot()
{
    static const std::string root = [] {
        const std::string& scratch = ScratchDirectory("level");
        std::filesystem::copy(QORV_DEMO_DISC, scratch,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        return scratch;
    }();
    return root;
}

// The game as the program starts it, headless, on a clock of its own.
void startGame()
{
    static const bool sbStarted = [] {
        Qorv::Platform::SetTickSource(levelTicks);
        Qorv::Log::SetLevel(Qorv::Log::kError);
        if (!GameState::GetUpdateManager())
        {
            Qorv::Platform::ConfigureVideo(true, true);
            Game::InitSysCore(false);
            if (!Game::Init())
                std::abort();
        }
        return true;
    }();
    (void)sbStarted;
}

void runFrames(int frames)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        guTicks += static_cast<uint64_t>(kTick * Qorv::Platform::kTicksPerSecond + 0.5);
        Game::Run();
    }
}

} // namespace

bool Level(const uint8_t* data, size_t size)
{
    const SLevel& level = demoLevel();
    std::vector<uint8_t> instances = level.mInstances;
    for (size_t i = 0; i + 3 < size; i += 4)
        instances[((size_t(data[i]) << 16) | (size_t(data[i + 1]) << 8) | data[i + 2]) % instances.size()] =
            data[i + 3];
    if (!Qorv::Tools::WriteDiscFile(discRoot(), kFuzzLevel,
                                    Qorv::Tools::StreamWriter::Assemble(level.mAssets, instances)))
        std::abort();
    startGame();
    if (!Qorv::FileIO::SetDiscRoot(discRoot().c_str()))
        std::abort();
    g_IniData.muNumLocalPlayers = 2;
    // Loaded on the next frame, linked, initialised and run.
    Game::ForgetFailedLevels();
    Game::RequestLoadLevel(kFuzzLevel, nullptr, false);
    runFrames(1 + kFrames);
    const bool accepted = GameState::IsLevelPresent();
    // A level that does not exist, with nothing to fall back to, flushes the
    // one loaded and leaves none.
    Game::ClearFallbackLevel();
    Game::RequestLoadLevel("NoLevel.stream", nullptr, false);
    runFrames(1);
    Game::ForgetFailedLevels();
    return accepted;
}

std::vector<SSeed> LevelSeeds()
{
    // The level as it is, and with a placed object's first property byte and
    // a count changed (where in the chunk matters little: the fuzzer moves it).
    return {{"unchanged", {}},
            {"one-edit", {0x00, 0x10, 0x00, 0x7F}},
            {"two-edits", {0x00, 0x20, 0x00, 0xFF, 0x00, 0x30, 0x04, 0x00}}};
}

} // namespace QorvFuzz
