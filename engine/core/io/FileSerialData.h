#pragma once
// A buffered stream over a file on device 0. Requests larger than the buffer go
// straight to the file (after copying what the buffer still holds, and with
// the destination brought to a 4-byte boundary); smaller ones are served from
// the buffer, which is refilled with one read of the buffer's size.
#include "engine/core/io/SerialData.h"

namespace Qorv {

namespace FileIO {
class File;
}

class FileSerialData : public SerialData
{
public:
    enum AccessMode : uint32_t
    {
        kRead = 0,
        kWrite = 1,
        kReadWrite = 2
    }; // kReadWrite behaves as kWrite

    explicit FileSerialData(unsigned int bufferSize);
    ~FileSerialData() override;

    // Fails with kDetailFileOpen when open; file-layer details pass through.
    bool Open(const char* path, AccessMode mode, Status* status);
    bool Close(Status* status);
    bool Flush(Status* status);
    bool IsOpen() const { return mbOpen; }

    void Seek(SeekPosition from, int offset, Status* status) override;
    unsigned int GetPosition() const override { return mbOpen ? muPosition : 0; }
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override;

private:
    bool _readFile(void* destination, unsigned int bytes, unsigned int& got, Status* status);
    bool _writeFile(const void* source, unsigned int bytes, Status* status);
    unsigned int _readBytes(uint8_t* out, unsigned int bytes, Status* status, bool& failed);
    bool _writeReversed(const uint8_t* source, unsigned int elementSize, unsigned int count, Status* status);
    void _reset();

    bool mbOpen = false;
    uint32_t meMode = kRead;
    FileIO::File* mpFile = nullptr;
    unsigned int muPosition = 0;    // logical position
    unsigned int muBufferStart = 0; // file position of the buffer's first byte
    unsigned int muValid = 0;       // bytes valid in the buffer (read mode)
    unsigned int muIndex = 0;       // read index, or bytes buffered for writing
    unsigned int muBufferSize;
    uint8_t* mpBuffer = nullptr;
};

} // namespace Qorv
