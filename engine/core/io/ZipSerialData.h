#pragma once
// A zlib stream inside another stream. Reads inflate the parent's bytes from
// its current position; with a compressed size the parent is read no further
// than that many bytes, without one until the zlib stream ends. Destroying the
// stream leaves the parent right after the compressed data (the rest of the
// sized data is read and dropped; unused input is sought back over), so the
// zip stream must be destroyed before the parent is read again.
#include "engine/core/io/SerialData.h"

struct z_stream_s;

namespace Qorv {

class ZipSerialData : public SerialData
{
public:
    static constexpr unsigned int kInputSize = 2048;
    static constexpr unsigned int kOutputSize = 16384;

    // compressedSize 0: unbounded. The parent is not owned.
    ZipSerialData(SerialData* parent, unsigned int compressedSize);
    ~ZipSerialData() override;

    // Does nothing: the stream only moves forward.
    void Seek(SeekPosition from, int offset, Status* status) override;
    // Uncompressed bytes delivered so far.
    unsigned int GetPosition() const override { return muPosition; }
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
    // Code 1 exactly when every element was delivered. Damaged data delivers
    // nothing, now and on every later call.
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override;

    bool HasFailed() const { return mbFailed; }

private:
    long _readZipBuffer(uint8_t* destination, unsigned int bytes);
    bool _fillInput();
    bool _inflate(uint8_t* out, unsigned int room, unsigned int& produced);

    SerialData* mpParent;
    z_stream_s* mpStream = nullptr;
    uint8_t* mpInput = nullptr;
    uint8_t* mpOutput = nullptr;
    uint8_t* mpOutRead = nullptr;
    unsigned int muOutLeft = 0;
    unsigned int muConsumed = 0;
    unsigned int muCompressedSize;
    unsigned int muPosition = 0;
    bool mbNeedInput = true;
    bool mbEnded = false;
    bool mbFailed = false;
};

} // namespace Qorv
