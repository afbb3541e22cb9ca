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
//
// The typed reads are inline: a stream that holds a block of bytes it has
// already produced (BufferedReader) opens it as a window, and each typed read
// takes its element from the window with one copy and a byte swap, calling
// _read only when the window runs short. Streams without a window read every
// element through _read.
#include "engine/core/system/Status.h"

#include <cstdint>
#include <cstring>

namespace Qorv {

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
    // Bytes from the position up to end (bytes from the start), 0 past it.
    unsigned int BytesLeftBefore(unsigned int end) const
    {
        const unsigned int position = GetPosition();
        return position < end ? end - position : 0;
    }
    // Bytes that can still be read, or kUnknownBytesLeft when the stream does
    // not know its end; readers bound counts by it before allocating.
    static constexpr unsigned int kUnknownBytesLeft = ~0u;
    virtual unsigned int BytesLeft() const { return kUnknownBytesLeft; }
    // Elements written.
    virtual unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) = 0;
    // Elements read; only whole elements count.
    virtual unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) = 0;

    // kHostOrder stores the host's order.
    void SetDataByteOrder(ByteOrder order);
    ByteOrder GetDataByteOrder() const { return meDataOrder; }
    ByteOrder GetHostByteOrder() const { return meHostOrder; }

    // Typed reads of one element; true when it was read whole.
    bool ReadU8(uint8_t& value, Status* status = nullptr)
    {
        if (!_windowHolds(1))
            return _read(&value, 1, 1, status) == 1;
        value = *mpWindow++;
        return _windowSuccess(status);
    }
    bool ReadU16(uint16_t& value, Status* status = nullptr)
    {
        if (!_windowHolds(2))
            return _read(&value, 2, 1, status) == 1;
        std::memcpy(&value, mpWindow, 2);
        mpWindow += 2;
        if (mbSwap)
            value = __builtin_bswap16(value);
        return _windowSuccess(status);
    }
    bool ReadU32(uint32_t& value, Status* status = nullptr)
    {
        if (!_windowHolds(4))
            return _read(&value, 4, 1, status) == 1;
        value = _takeU32();
        return _windowSuccess(status);
    }
    bool ReadS32(int32_t& value, Status* status = nullptr) { return _readWord(value, status); }
    bool ReadF32(float& value, Status* status = nullptr) { return _readWord(value, status); }
    // Two 4-byte elements, most significant first.
    bool ReadU64(uint64_t& value, Status* status = nullptr)
    {
        uint32_t words[2];
        if (_windowHolds(8))
        {
            words[0] = _takeU32();
            words[1] = _takeU32();
            _windowSuccess(status);
        }
        else if (_read(words, 4, 2, status) != 2)
            return false;
        value = (static_cast<uint64_t>(words[0]) << 32) | words[1];
        return true;
    }
    bool ReadBytes(void* destination, unsigned int count, Status* status = nullptr)
    {
        if (count == 0 || !_windowHolds(count))
            return _read(destination, 1, count, status) == count;
        std::memcpy(destination, mpWindow, count);
        mpWindow += count;
        return _windowSuccess(status);
    }
    // Bytes read, at most count (the same as _read(destination, 1, count, nullptr)).
    unsigned int ReadUpTo(void* destination, unsigned int count)
    {
        if (count == 0 || !_windowHolds(count))
            return _read(destination, 1, count, nullptr);
        std::memcpy(destination, mpWindow, count);
        mpWindow += count;
        return count;
    }
    // count elements of elementSize bytes; the same as _read(...) == count.
    bool ReadElements(void* destination, unsigned int elementSize, unsigned int count);
    // Reads and drops bytes; false when the stream ended first.
    bool Skip(unsigned int bytes);

protected:
    // The checks a stream makes before it acts: false, with kDetailNotOpen (closed) or
    // kDetailWrongMode (open, but the access mode does not suit) in the status, unless both hold.
    static bool _checkAccess(bool open, bool modeFits, Status* status);
    // False, with kDetailNoData in the status, unless a transfer of count elements of elementSize
    // is 1 byte to 2 GiB - 1; bytes receives its size.
    static bool _checkTransferSize(unsigned int elementSize, unsigned int count, unsigned int& bytes, Status* status);
    // Reverses each element in place when the data order is not the host's.
    void _applyElementRule(void* data, unsigned int elementSize, unsigned int count) const;
    // The end of a read of count elements that delivered bytes: the element
    // rule on the whole elements, code 1 (detail 0) exactly when all arrived.
    unsigned int _deliverElements(void* destination, unsigned int elementSize, unsigned int count, unsigned int bytes,
                                  Status* status) const;
    bool _needsReversal(unsigned int elementSize) const { return elementSize > 1 && mbSwap; }

    // Bytes already produced that the typed reads may take without _read. A
    // stream that opens a window counts what was taken from it in its position.
    const uint8_t* mpWindow = nullptr;
    const uint8_t* mpWindowEnd = nullptr;

private:
    bool _windowHolds(unsigned int bytes) const { return static_cast<size_t>(mpWindowEnd - mpWindow) >= bytes; }
    static bool _windowSuccess(Status* status)
    {
        if (status)
            status->SetSuccess();
        return true;
    }
    uint32_t _takeU32()
    {
        uint32_t value;
        std::memcpy(&value, mpWindow, 4);
        mpWindow += 4;
        return mbSwap ? __builtin_bswap32(value) : value;
    }
    template <class T>
    bool _readWord(T& value, Status* status)
    {
        static_assert(sizeof(T) == 4, "a 4-byte element");
        if (!_windowHolds(4))
            return _read(&value, 4, 1, status) == 1;
        uint32_t word = _takeU32();
        std::memcpy(&value, &word, 4);
        return _windowSuccess(status);
    }

    ByteOrder meHostOrder;
    ByteOrder meDataOrder;
    bool mbSwap; // the data order is not the host's
};

} // namespace Qorv
