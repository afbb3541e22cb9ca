#pragma once
// Byte streams. Every file and memory image the program reads goes through a
// SerialData: reads and writes count elements of a given size, and when the
// data's byte order differs from the host's, the bytes of every element wider
// than one byte are reversed (after reading in the caller's buffer, before
// writing in the stream's own storage). The program's files are big-endian,
// so every stream starts with the big-endian data order; text and byte blocks
// move with element size 1, and a 64-bit id moves as two 4-byte elements,
// most significant first (ReadU64).
//
// Operations that take a Status* build their own status and copy it out when
// the pointer is not null. Stream failure details are in EStreamDetail; the
// file layer's details pass through unchanged.
#include <cstdint>

namespace Qorv {

class Status;

class SerialData
{
public:
    enum ByteOrder : uint32_t
    {
        kLittleEndian = 0,
        kBigEndian = 1,
        kHostOrder = 2
    };
    enum SeekPosition : uint32_t
    {
        kSeekStart = 0,
        kSeekCurrent = 1,
        kSeekEnd = 2
    };
    enum EStreamDetail : uint32_t
    {
        kDetailNoData = 0,    // a memory stream moved no data
        kDetailNotOpen = 1,   // not open; a memory seek outside the block
        kDetailWrongMode = 2, // the operation does not suit the access mode; memory stream opened twice
        kDetailFileOpen = 3,  // a file stream opened twice
        kDetailWriteFailed = 4,
        kDetailReadFailed = 5,
    };

    SerialData();
    SerialData(const SerialData&) = delete;
    SerialData& operator=(const SerialData&) = delete;
    virtual ~SerialData();

    virtual void Seek(SeekPosition from, int offset, Status* status) = 0;
    // Bytes from the stream's start.
    virtual unsigned int GetPosition() const = 0;
    // Elements written.
    virtual unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) = 0;
    // Elements read; only whole elements count.
    virtual unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) = 0;

    // kHostOrder stores the host's order.
    void SetDataByteOrder(ByteOrder order);
    ByteOrder GetDataByteOrder() const { return meDataOrder; }
    ByteOrder GetHostByteOrder() const { return meHostOrder; }

    // Typed reads of one element; true when it was read whole.
    bool ReadU8(uint8_t& value, Status* status = nullptr);
    bool ReadU16(uint16_t& value, Status* status = nullptr);
    bool ReadU32(uint32_t& value, Status* status = nullptr);
    bool ReadS32(int32_t& value, Status* status = nullptr);
    bool ReadF32(float& value, Status* status = nullptr);
    bool ReadU64(uint64_t& value, Status* status = nullptr);
    bool ReadBytes(void* destination, unsigned int count, Status* status = nullptr);

protected:
    // The checks a stream makes before it acts: false, with kDetailNotOpen (closed) or
    // kDetailWrongMode (open, but the access mode does not suit) in the status, unless both hold.
    static bool _checkAccess(bool open, bool modeFits, Status* status);
    // False, with kDetailNoData in the status, unless a transfer of count elements of elementSize
    // is 1 byte to 2 GiB - 1; bytes receives its size.
    static bool _checkTransferSize(unsigned int elementSize, unsigned int count, unsigned int& bytes, Status* status);
    // Reverses each element in place when the data order is not the host's.
    void _applyElementRule(void* data, unsigned int elementSize, unsigned int count) const;
    bool _needsReversal(unsigned int elementSize) const;

private:
    ByteOrder meHostOrder;
    ByteOrder meDataOrder;
};

} // namespace Qorv
