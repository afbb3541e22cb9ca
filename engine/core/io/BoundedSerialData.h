#pragma once
// A read-only view of the next `size` bytes of another stream. Handlers read
// one record's payload through it, so a reader that wants more than its record
// gets a short read instead of the next record's bytes, and Finish() skips
// whatever a reader left, keeping the parent in step for the next record.
#include "engine/core/io/SerialData.h"

namespace Qorv {

class BoundedSerialData : public SerialData
{
public:
    // The parent is not owned and must outlive the view; nothing is read from
    // it at construction.
    BoundedSerialData(SerialData* parent, unsigned int size);

    unsigned int GetSize() const { return muSize; }
    unsigned int GetRemaining() const { return muSize - muConsumed; }
    // True once a read asked for more than the view holds or the parent ran dry.
    bool WasOverrun() const { return mbOverrun; }

    // Reads and drops the bytes not yet consumed. False when the parent ended
    // before them.
    bool Finish();

    // Views cannot seek: records are read front to back.
    void Seek(SeekPosition from, int offset, Status* status) override;
    unsigned int GetPosition() const override { return muConsumed; }
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
    // Whole elements, at most as many as fit in the bytes left; the parent
    // applies its byte order.
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override;

private:
    SerialData* mpParent;
    unsigned int muSize;
    unsigned int muConsumed = 0;
    bool mbOverrun = false;
};

} // namespace Qorv
