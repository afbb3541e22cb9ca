#pragma once
// A forward-only reader that takes its parent's bytes in blocks and opens each
// block as the window of the inline typed reads, so parsing a chunk field by
// field costs a copy and a byte swap per field instead of a call through the
// parent's _read. Requests of a block or more go straight to the parent.
//
// The parent is read ahead of the caller by up to one block: use a reader only
// on a stream that is read to its end or dropped afterwards (an inflated
// chunk). The parent must outlive the reader.
//
// Over a read-ahead stream the reader parses the stream's buffers in place
// (AsyncSerialData::Lend) instead of copying them into a block of its own.
#include "engine/core/io/SerialData.h"

namespace Qorv {

class AsyncSerialData;

class BufferedReader : public SerialData
{
public:
    static constexpr unsigned int kDefaultBlockSize = 16384;

    // Takes the parent's data order. Without memory for the block every read
    // goes to the parent.
    explicit BufferedReader(SerialData* parent, unsigned int blockSize = kDefaultBlockSize);
    // Reads the lender's buffers in place, every request through the window.
    explicit BufferedReader(AsyncSerialData* lender);
    ~BufferedReader() override;

    // Fails: the reader only moves forward.
    void Seek(SeekPosition from, int offset, Status* status) override;
    // Bytes delivered so far.
    unsigned int GetPosition() const override;
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
    // Whole elements, at most count; code 1 exactly when all arrived. The bytes
    // of a cut last element are consumed.
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override;

private:
    bool _refill();

    SerialData* mpParent;
    AsyncSerialData* mpLender = nullptr;
    uint8_t* mpBlock = nullptr;
    unsigned int muBlockSize;
    unsigned int muTaken = 0; // bytes received from the parent
    bool mbParentEnded = false;
};

} // namespace Qorv
