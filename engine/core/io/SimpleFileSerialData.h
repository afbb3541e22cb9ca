#pragma once
// An unbuffered stream over a file on device 0: every read and write goes to
// the file layer directly.
#include "engine/core/io/SerialData.h"

namespace Qorv {

namespace FileIO {
class File;
}

class SimpleFileSerialData : public SerialData
{
public:
    enum AccessMode : uint32_t
    {
        kRead = 0,
        kWrite = 1,
        kReadWrite = 2
    };

    SimpleFileSerialData() = default;
    ~SimpleFileSerialData() override;

    bool Open(const char* path, AccessMode mode, Status* status);
    bool Close(Status* status);
    // Only checks that the stream writes.
    bool Flush(Status* status);
    // The file's size, 0 when closed.
    unsigned int GetSize(Status* status);
    bool IsOpen() const { return mbOpen; }

    void Seek(SeekPosition from, int offset, Status* status) override;
    unsigned int GetPosition() const override { return mbOpen ? muPosition : 0; }
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override;

private:
    bool mbOpen = false;
    uint32_t meMode = kRead;
    FileIO::File* mpFile = nullptr;
    unsigned int muPosition = 0;
};

} // namespace Qorv
