// Plays a damaged copy of the demo disc's second level: its placed objects
// are made, linked, initialised, run for a few frames and flushed, the way
// the game reloads a level's instances, so faults after reading (a reference
// kept to a destroyed object, a count that drives a loop) are reachable, not
// only the readers'. The input is a list of edits to the inflated instance
// chunk, each a 24-bit position, a length byte and that many bytes to write
// there, so that the dictionary's names and type tags land in the chunk as
// they are. The game is started once per process and the level's assets are
// kept between inputs: an input re-creates only the placed objects, from its
// edited chunk in memory, as a mission restart does. A reload that fails
// flushes the objects it made and keeps the assets, as the game does, so the
// next input re-creates its objects on the same assets. Should the assets be
// flushed, the next input loads the level in full: its assets from the disc's
// level and its placed objects from its own edited chunk.
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/LoadProgress.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "fuzz/Harnesses.h"
#include "platform/GpuBackend.h"
#include "platform/HostTime.h"
#include "platform/Log.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#ifndef QORV_DEMO_DISC
#define QORV_DEMO_DISC ""
#endif

namespace QorvFuzz {

namespace {

constexpr const char* kLevel = "Level2.stream";
constexpr int kFrames = 4;
constexpr double kTick = 1.0 / 60.0;

uint64_t guTicks = uint64_t(1) << 50;

// The instance chunk that the next reload reads: the demo level's, edited.
std::vector<uint8_t> gEdited;
// The level's assets are loaded (a full load of it read them and nothing has
// flushed them since).
bool gbAssetsLoaded = false;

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

// A copy of the demo disc, so that a rebuild of the disc while the fuzzer
// runs changes nothing under it.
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

// Instance reloads read the edited chunk from memory.
bool reloadEdited()
{
    Qorv::MemSerialData memory;
    if (gEdited.empty() || !memory.Open(gEdited.data(), static_cast<unsigned int>(gEdited.size()), nullptr))
        return false;
    uint32_t unused = 0;
    const bool read = memory.ReadU32(unused) && Qorv::StreamHandler::HandlePropertyObjectChunk(memory);
    memory.Close(nullptr);
    return read;
}

// Full loads read the disc as the game does, but for the level itself: its
// asset chunk comes inflated from memory and its placed objects from the
// edited chunk, so that the input that follows a failed reload loads the
// level once, with its own objects. The stream readers themselves are the
// stream harness's.
bool loadStream(const char* path, bool store, bool progress)
{
    if (path == nullptr || std::strcmp(path, kLevel) != 0)
        return Qorv::StreamHandler::LoadStream(path, store, progress);
    if (progress)
        Qorv::LoadProgress::Init();
    const std::vector<uint8_t>& assets = demoLevel().mAssets;
    Qorv::MemSerialData memory;
    bool read = memory.Open(const_cast<uint8_t*>(assets.data()), static_cast<unsigned int>(assets.size()), nullptr);
    uint32_t unused = 0;
    read = read && memory.ReadU32(unused) && Qorv::AssetHandler::HandleAssetChunk(memory);
    memory.Close(nullptr);
    gbAssetsLoaded = read;
    read = read && reloadEdited();
    Qorv::LoadProgress::Shutdown();
    return read;
}

void clearStored()
{
    gbAssetsLoaded = false;
    Qorv::StreamHandler::ClearStoredInstanceChunks();
}

// The game as the program starts it, on a clock of its own and without
// video, as the tests run it: the frames are recorded and decoded but not
// drawn, which would cost a software GL renderer's start-up and most of each
// input's time. QORV_FUZZ_VIDEO=1 draws them, headless.
void startGame()
{
    static const bool sbStarted = [] {
        Qorv::Platform::SetTickSource(levelTicks);
        Qorv::Log::SetLevel(Qorv::Log::kError);
        if (!GameState::GetUpdateManager())
        {
            const char* video = std::getenv("QORV_FUZZ_VIDEO");
            if (video != nullptr && std::string(video) == "1")
                Qorv::Platform::ConfigureVideo(true, true);
            Game::InitSysCore(false);
            if (!Game::Init())
                std::abort();
        }
        if (!Qorv::FileIO::SetDiscRoot(discRoot().c_str()))
            std::abort();
        Game::SetStreamLoader({loadStream, reloadEdited, clearStored});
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

// The demo level as the disc has it must load, once, or no input could.
void checkLevelLoads()
{
    static const bool sbLoads = [] {
        gEdited = demoLevel().mInstances;
        Game::ForgetFailedLevels();
        Game::RequestLoadLevel(kLevel, nullptr, false);
        runFrames(1);
        const bool loads = GameState::IsLevelPresent();
        Game::FlushInstances();
        return loads;
    }();
    if (!sbLoads)
    {
        std::fprintf(stderr, "fuzz: the demo level %s does not load\n", kLevel);
        std::abort();
    }
}

void applyEdits(std::vector<uint8_t>& chunk, const uint8_t* data, size_t size)
{
    size_t at = 0;
    while (at + 4 <= size)
    {
        const size_t position = ((size_t(data[at]) << 16) | (size_t(data[at + 1]) << 8) | data[at + 2]) % chunk.size();
        const size_t length = std::min({size_t(data[at + 3]), size - (at + 4), chunk.size() - position});
        std::memcpy(&chunk[position], data + at + 4, length);
        at += 4 + length;
    }
}

void addName(std::vector<std::string>& words, std::set<std::string>& seen, const char* name)
{
    // Names are NUL-padded fields in the chunk: the NUL ends the name in place.
    if (name != nullptr && name[0] != '\0' && seen.insert(name).second)
        words.push_back(std::string(name) + '\0');
}

std::string bigEndian(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::vector<uint8_t> nameEdit(uint32_t position, const std::string& name)
{
    std::vector<uint8_t> edit = {uint8_t(position >> 16), uint8_t(position >> 8), uint8_t(position),
                                 uint8_t(name.size() + 1)};
    edit.insert(edit.end(), name.begin(), name.end());
    edit.push_back(0);
    return edit;
}

} // namespace

bool Level(const uint8_t* data, size_t size)
{
    startGame();
    checkLevelLoads();
    gEdited = demoLevel().mInstances;
    applyEdits(gEdited, data, size);
    g_IniData.muNumLocalPlayers = 2;
    // A failed reload flushes its objects and falls back to nothing.
    Game::ClearFallbackLevel();
    Game::ForgetFailedLevels();
    if (gbAssetsLoaded)
        Game::RequestReloadInstances(false);
    else
        Game::RequestLoadLevel(kLevel, nullptr, false);
    runFrames(1 + kFrames);
    const bool accepted = GameState::IsLevelPresent();
    // What the objects asked for in their last frame is not carried out.
    Game::CancelLevelChangeRequest();
    Game::FlushInstances();
    return accepted;
}

std::vector<SSeed> LevelSeeds()
{
    // The level as it is, with a placed object's first property byte and a
    // count changed, and with a property's name written over another (where
    // in the chunk matters little: the fuzzer moves it).
    return {{"unchanged", {}},
            {"one-edit", {0x00, 0x10, 0x00, 0x01, 0x7F}},
            {"two-edits", {0x00, 0x20, 0x00, 0x01, 0xFF, 0x00, 0x30, 0x04, 0x02, 0x00, 0x00}},
            {"name", nameEdit(0x004000, "Fire Sound Ref")}};
}

std::vector<std::string> LevelDictionary()
{
    // The names a record carries (classes, lists, properties) and the type
    // tags of the registered properties, in the chunk's byte order, with the
    // float values that the range checks are about.
    Qorv::PropertyListRegistrar::Init();
    std::vector<std::string> words;
    std::set<std::string> names;
    std::set<uint32_t> types;
    for (auto* info = Qorv::PropertyObjectFactory::GetClassInfoList(); info; info = info->GetNext())
        addName(words, names, info->GetName());
    for (auto* registrant = Qorv::PropertyListRegistrar::GetRegistrationList(); registrant;
         registrant = registrant->GetNextRegistrant())
    {
        addName(words, names, registrant->GetName());
        Qorv::PropertyList* list = registrant->GetList();
        for (Qorv::Property* property = list ? list->GetFirstProperty() : nullptr; property;
             property = list->GetNextProperty())
        {
            addName(words, names, property->GetName());
            types.insert(property->GetType());
        }
    }
    for (uint32_t type : types)
        words.push_back(bigEndian(type));
    // A value that is also a type tag (the float type's 0) is there once.
    for (uint32_t value : {0x7FC00000u, 0x7F800000u, 0xFF800000u, 0xBF800000u, 0x00000000u, 0xFFFFFFFFu})
        if (types.count(value) == 0)
            words.push_back(bigEndian(value));
    return words;
}

} // namespace QorvFuzz
