#include "platform/HostArena.h"

#include "platform/HostSanitizer.h"
#include "platform/Log.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>

namespace Qorv {
namespace Platform {

namespace {

// Twice the console's arenas, as the game's region sizes are doubled for
// 64-bit objects, with room to spare for test layouts.
constexpr size_t kArenaSizes[2] = {size_t(64) << 20, size_t(256) << 20};

struct Arena
{
    uint8_t* low;
    uint8_t* high;
};

Arena sArenas[2];
std::once_flag sMapped;

// One mapping for both, so that the audio arena (platform/audio/AudioArena)
// covers every memory region with 32-bit offsets.
uint8_t* spBlock = nullptr;
constexpr size_t kBlockSize = kArenaSizes[0] + kArenaSizes[1];

void MapArenas()
{
    void* block = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
    {
        Log::Error("HostArena", "cannot map %zu bytes for the arenas", kBlockSize);
        std::abort();
    }
    spBlock = static_cast<uint8_t*>(block);
    RegisterLeakRoot(spBlock, kBlockSize);
    uint8_t* next = spBlock;
    for (int i = 0; i < 2; ++i)
    {
        sArenas[i].low = next;
        sArenas[i].high = next + kArenaSizes[i];
        next = sArenas[i].high;
    }
}

Arena& ArenaOf(EHostArena arena)
{
    std::call_once(sMapped, MapArenas);
    return sArenas[arena == kHostArenaMem1 ? 0 : 1];
}

} // namespace

uint8_t* GetArenaLo(EHostArena arena)
{
    return ArenaOf(arena).low;
}

uint8_t* GetArenaHi(EHostArena arena)
{
    return ArenaOf(arena).high;
}

uint8_t* GetHostBlock(size_t& size)
{
    std::call_once(sMapped, MapArenas);
    size = kBlockSize;
    return spBlock;
}

void SetArenaLo(EHostArena arena, uint8_t* low)
{
    ArenaOf(arena).low = low;
}

} // namespace Platform
} // namespace Qorv
