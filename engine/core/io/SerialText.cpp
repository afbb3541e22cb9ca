/*
 * Fills the buffer piece by piece, enlarging it only after the current piece has arrived whole.
 */
#include "engine/core/io/SerialText.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/memory/Memory.h"

#include <cstring>

namespace Qorv {
namespace SerialText {

void* ReadTerminated(SerialData& data, uint32_t count, unsigned int elementSize, Memory::Token* token, bool* noMemory)
{
    if (noMemory)
        *noMemory = false;
    // A first piece that holds most assets whole spares them a grown copy.
    size_t capacity = count < 65536 ? count : 65536;
    uint8_t* buffer = static_cast<uint8_t*>(Memory::Malloc((capacity + 1) * elementSize, token, 4));
    if (!buffer && noMemory)
        *noMemory = true;
    size_t done = 0;
    while (buffer)
    {
        unsigned int piece = static_cast<unsigned int>(capacity - done);
        // A count of 0 skips the read and returns just the terminator.
        if (piece && data._read(buffer + done * elementSize, elementSize, piece, nullptr) != piece)
            break;
        done = capacity;
        if (done == count)
        {
            std::memset(buffer + done * elementSize, 0, elementSize);
            return buffer;
        }
        // For 200000 elements the capacity goes 65536, 131072, 200000; comparing what is left with
        // done keeps the last step from passing count.
        capacity = count - done < done ? count : done * 2;
        void* grown = Memory::Realloc(buffer, (capacity + 1) * elementSize, token, 4);
        // After a failed Realloc, buffer still names the old block, which the Free below releases.
        if (!grown)
        {
            if (noMemory)
                *noMemory = true;
            break;
        }
        buffer = static_cast<uint8_t*>(grown);
    }
    Memory::Free(buffer);
    return nullptr;
}

} // namespace SerialText
} // namespace Qorv
