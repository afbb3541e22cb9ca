#pragma once
// Least declarations of the device state that banks use, until the device and
// its pools join them: the two "lib_sound" tokens and the device's last
// allocated bank. The device takes these over; nothing else should grow here.
namespace Qorv {
namespace Memory {
class Token;
}
namespace Sound {

extern Memory::Token* gpPersistentToken; // pools: {permanent, no category, CPU}
extern Memory::Token* gpEventToken;      // bank tables and images: {scope, no category, no flags}

// The device's last allocated bank: 0xFF until the first allocation.
unsigned char GetLastAllocatedBank();
void SetLastAllocatedBank(unsigned char index);

} // namespace Sound
} // namespace Qorv
