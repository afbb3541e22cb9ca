/*
 * Keeps one base pointer and size for the memory that voices read, and converts between pointers
 * and byte offsets in it. The host block is adopted on first use unless SetAudioArena has already
 * installed another.
 */
#include "platform/audio/AudioArena.h"

#include "platform/HostArena.h"

namespace Qorv {
namespace Audio {

namespace {

uint8_t* spBase = nullptr;
uint32_t suSize = 0;

void UseHostBlock()
{
    size_t size = 0;
    spBase = Platform::GetHostBlock(size);
    // Nibble addresses must stay within 32 bits.
    suSize = size > 0x7FFFFFFFu ? 0x7FFFFFFFu : uint32_t(size);
}

} // namespace

uint8_t* GetAudioArenaBase()
{
    if (!spBase)
        UseHostBlock();
    return spBase;
}

uint32_t GetAudioArenaSize()
{
    if (!spBase)
        UseHostBlock();
    return suSize;
}

uint32_t GetPhysicalAddress(const void* p)
{
    // This call comes before suSize is read because on first use it also fills suSize.
    const uint8_t* base = GetAudioArenaBase();
    const uint8_t* byte = static_cast<const uint8_t*>(p);
    if (byte < base || byte >= base + suSize)
        return kNoPhysicalAddress;
    return uint32_t(byte - base);
}

uint8_t* GetArenaPointer(uint32_t address, uint32_t bytes)
{
    uint8_t* base = GetAudioArenaBase();
    // Subtracting from suSize avoids a wrapping sum: with size 0x1000, address 0xFF0 and 0x20
    // bytes, 0x20 exceeds the 0x10 left.
    if (address > suSize || bytes > suSize - address)
        return nullptr;
    return base + address;
}

void SetAudioArena(uint8_t* base, uint32_t size)
{
    if (!base)
    {
        UseHostBlock();
        return;
    }
    spBase = base;
    suSize = size > 0x7FFFFFFFu ? 0x7FFFFFFFu : size;
}

} // namespace Audio
} // namespace Qorv
