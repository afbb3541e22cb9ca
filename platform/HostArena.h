#pragma once
// Host stand-in for the console's two memory arenas: MEM1, the small fast
// memory, and MEM2, the large one. Each is one large host block, mapped on
// first use (pages cost nothing until touched), with a low and a high bound;
// the memory system moves the low bound up as it takes memory.
#include <cstddef>
#include <cstdint>

namespace Qorv {
namespace Platform {

enum EHostArena : int
{
    kHostArenaMem1 = 0,
    kHostArenaMem2 = 1,
};

uint8_t* GetArenaLo(EHostArena arena);
uint8_t* GetArenaHi(EHostArena arena);
void SetArenaLo(EHostArena arena, uint8_t* low);

// The one host block that holds both arenas.
uint8_t* GetHostBlock(size_t& size);

} // namespace Platform
} // namespace Qorv
