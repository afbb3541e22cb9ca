#pragma once
// Reads a render-object file ("_RTF"): the common graphics header, an unused
// word and one render-object record, over per-file loading lists of its own.
#include <cstdint>

namespace Qorv {

class RenderObject;
class SerialData;
class Status;

// The reader's working record: the word after the header and the object read.
struct FileData
{
    uint32_t muValue = 0;
    RenderObject* mpObject = nullptr;
};

class RenderObjectFile
{
public:
    static constexpr char kType[5] = "_RTF";
    static constexpr uint32_t kVersion1 = 0;
    static constexpr uint32_t kVersion2 = 21;

    // The new object, or null when the header does not match or the record
    // is bad (the partial object is released). status receives the outcome.
    static RenderObject* Read(SerialData& data, Status* status);
};

// The header and the word after it; a failure code when the header is not an
// "_RTF" header of the expected versions or the stream is short.
void ReadHeader(SerialData* data, FileData* file, Status* status);
// The record into a new object; on failure the object is deleted and the
// working record holds none.
void ReadData(SerialData* data, FileData* file, Status* status);

} // namespace Qorv
