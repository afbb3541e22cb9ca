#pragma once
// The audio arena: the memory the hardware voices read, addressed by 32-bit
// "physical addresses" (byte offsets from the arena's base). By default it is
// the host block that holds both memory arenas (platform/HostArena), so bank
// images and stream buffers taken from any memory token lie inside it. Voices
// address it in nibbles (DSP-ADPCM: physical address x 2) or in 16-bit
// samples (PCM16: physical address / 2).
#include <cstdint>

namespace Qorv {
namespace Audio {

constexpr uint32_t kNoPhysicalAddress = 0xFFFFFFFFu;

uint8_t* GetAudioArenaBase();
uint32_t GetAudioArenaSize();

// Offset of p in the arena; kNoPhysicalAddress outside it.
uint32_t GetPhysicalAddress(const void* p);
// The bytes at a physical address, or null unless [address, address + bytes) lies inside the arena.
uint8_t* GetArenaPointer(uint32_t address, uint32_t bytes = 1);

// Puts the arena over another block (tests, tools); null restores the host block.
// Not while voices play.
void SetAudioArena(uint8_t* base, uint32_t size);

} // namespace Audio
} // namespace Qorv
