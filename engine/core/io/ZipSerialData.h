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

    enum EReadMode
    {
        // Large requests inflate straight into the caller's memory; damaged
        // data fails the whole request that meets it.
        kReadAsRequested,
        // For a stream drained in blocks ahead of its reader (a read-ahead
        // worker): every inflate step fills the stream's own output buffer, so
        // the steps do not depend on the request sizes, and a request that
        // meets damaged data still delivers what the steps before it produced.
        // The reader then sees the same bytes before the damage as one that
        // reads element by element.
        kReadInSteps
    };

    // compressedSize 0: unbounded. The parent is not owned.
    ZipSerialData(SerialData* parent, unsigned int compressedSize, EReadMode mode = kReadAsRequested);
    ~ZipSerialData() override;

    // Does nothing: the stream only moves forward.
    void Seek(SeekPosition from, int offset, Status* status) override;
    // Uncompressed bytes delivered so far.
    unsigned int GetPosition() const override { return muPosition; }
    unsigned int _write(const void* source, unsigned int elementSize, unsigned int count, Status* status) override;
    // Code 1 exactly when every element was delivered. Damaged data delivers
    // nothing, now and on every later call (in kReadInSteps, nothing after the
    // last step that inflated cleanly).
    unsigned int _read(void* destination, unsigned int elementSize, unsigned int count, Status* status) override;

    bool HasFailed() const { return mbFailed; }

private:
    unsigned int _readZipBuffer(uint8_t* destination, unsigned int bytes, bool& damaged);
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
    EReadMode meMode;
    bool mbNeedInput = true;
    bool mbEnded = false;
    bool mbFailed = false;
};

} // namespace Qorv
