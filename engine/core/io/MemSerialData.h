#pragma once
// A stream over a memory block that the caller owns (not copied, not freed).
// Seeks are asymmetric: from the start 0 <= offset < size; from the current
// position to at most size - 1; from the end -size < offset <= 0, so only a
// seek from the end reaches the size itself.
#include "engine/core/io/SerialData.h"

namespace Qorv {

class MemSerialData : public SerialData
{
public:
    MemSerialData() = default;

    // Fails with kDetailWrongMode when already open.
    bool Open(void* block, unsigned int size, Status* status);
    bool Close(Status* status);
    bool IsOpen() const { return mbOpen; }
    unsigned int GetSize() const { return muSize; }

    void Seek(SeekPosition from, int offset, Status* status) override;
    unsigned int GetPosition() const override { return muPosition; }
    unsigned int BytesLeft() const override { return muPosition < muSize ? muSize - muPosition : 0; }
    // Writes all elements or none (kDetailNoData when they do not fit).
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
    // As many whole elements as remain, at most count; none gives kDetailNoData.
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override;

private:
    bool mbOpen = false;
    uint8_t* mpBlock = nullptr;
    unsigned int muSize = 0;
    unsigned int muPosition = 0;
};

} // namespace Qorv
