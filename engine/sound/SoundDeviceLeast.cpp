/*
 * Holds the two sound memory tokens, reached through global pointers, and one byte for the last
 * allocated bank.
 */
#include "engine/sound/SoundDeviceLeast.h"

#include "engine/core/memory/Memory.h"

namespace Qorv {
namespace Sound {

namespace {

Memory::Token sPersistentToken(Memory::kPermanent, "lib_sound", Memory::kCategoryNone, Memory::kTokenFlagCPU);
Memory::Token sEventToken(Memory::kScope, "lib_sound", Memory::kCategoryNone, 0);
unsigned char suLastAllocatedBank = 0xFF;

} // namespace

// Points at its token from the start, so no init call is needed.
Memory::Token* gpPersistentToken = &sPersistentToken;
Memory::Token* gpEventToken = &sEventToken;

unsigned char GetLastAllocatedBank()
{
    return suLastAllocatedBank;
}

void SetLastAllocatedBank(unsigned char index)
{
    suLastAllocatedBank = index;
}

} // namespace Sound
} // namespace Qorv
