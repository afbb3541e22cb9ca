#include "platform/HostArena.h"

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

void MapArenas()
{
    for (int i = 0; i < 2; ++i)
    {
        void* block =
            mmap(nullptr, kArenaSizes[i], PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED)
        {
            Log::Error("HostArena", "cannot map %zu bytes for arena %d", kArenaSizes[i], i);
            std::abort();
        }
        sArenas[i].low = static_cast<uint8_t*>(block);
        sArenas[i].high = sArenas[i].low + kArenaSizes[i];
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

void SetArenaLo(EHostArena arena, uint8_t* low)
{
    ArenaOf(arena).low = low;
}

} // namespace Platform
} // namespace Qorv
