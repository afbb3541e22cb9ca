#pragma once
// Reads a length-counted run of elements into a new terminated buffer. The
// buffer grows with the data that actually arrives, so a damaged length can
// never make a reader allocate much more than the bytes the stream holds.
#include <cstdint>

namespace Qorv {

class SerialData;
namespace Memory {
class Token;
}

namespace SerialText {

// count elements of elementSize bytes, then one zero element; alignment 4.
// Null on a short read or when memory runs out; *noMemory (when given) tells
// which. Free with Memory::Free.
void* ReadTerminated(SerialData& data, uint32_t count, unsigned int elementSize, Memory::Token* token,
                     bool* noMemory = nullptr);

} // namespace SerialText
} // namespace Qorv
