/*
 * Moves the basic fields of property data through a SerialData: numbers, fixed-size names and
 * counted texts. A null stream gives false wherever there is something to transfer, so callers
 * need to test only the result.
 */
#include "engine/core/property/PropertyStream.h"

#include <cstring>

#include "engine/core/io/SerialData.h"

namespace Qorv {
namespace PropertyStream {

namespace {

bool _write(SerialData* data, const void* source, uint32_t elementSize, uint32_t count)
{
    // Success means the full element count was written; a partial write counts as failure.
    return data && data->_write(source, elementSize, count, nullptr) == count;
}

} // namespace

bool ReadU8(SerialData* data, uint8_t& value)
{
    return data && data->ReadU8(value);
}

bool ReadU32(SerialData* data, uint32_t& value)
{
    return data && data->ReadU32(value);
}

bool ReadS32(SerialData* data, int32_t& value)
{
    return data && data->ReadS32(value);
}

bool ReadFloat(SerialData* data, float& value)
{
    return data && data->ReadF32(value);
}

bool ReadU64(SerialData* data, uint64_t& value)
{
    // A cut id keeps the word that arrived, as the readers above expect.
    uint32_t words[2] = {0, 0};
    bool ok = data && data->ReadElements(words, 4, 2);
    // The high word comes first: words 1 and 2 give 0x0000000100000002. WriteU64 splits in the
    // same order.
    value = (static_cast<uint64_t>(words[0]) << 32) | words[1];
    return ok;
}

bool ReadName(SerialData* data, char (&name)[kNameFieldSize])
{
    // Cleared first, so bytes that a failed read leaves untouched are zero.
    std::memset(name, 0, sizeof(name));
    bool ok = data && data->ReadBytes(name, kNameFieldSize);
    name[kNameFieldSize - 1] = '\0';
    return ok;
}

bool ReadText(SerialData* data, uint32_t length, char* dest, uint32_t capacity, uint32_t* kept)
{
    // One byte is reserved for the terminator. With capacity 8 and length 10, 7 bytes are kept,
    // dest[7] ends the text and the last 3 are skipped.
    uint32_t keep = capacity ? capacity - 1 : 0;
    if (keep > length)
        keep = length;
    uint32_t got = keep && data ? data->ReadUpTo(dest, keep) : 0;
    if (dest && capacity)
        dest[got] = '\0';
    if (kept)
        *kept = got;
    // By now dest is terminated and kept is set, so a short text is still usable.
    if (got < keep)
        return false;
    return length == keep || (data && data->Skip(length - keep));
}

bool SkipBytes(SerialData* data, uint32_t bytes)
{
    return data && data->Skip(bytes);
}

bool SkipText(SerialData* data)
{
    uint32_t length = 0;
    return data && data->ReadU32(length) && data->Skip(length);
}

bool WriteU8(SerialData* data, uint8_t value)
{
    return _write(data, &value, 1, 1);
}

bool WriteU32(SerialData* data, uint32_t value)
{
    return _write(data, &value, 4, 1);
}

bool WriteS32(SerialData* data, int32_t value)
{
    return _write(data, &value, 4, 1);
}

bool WriteFloat(SerialData* data, float value)
{
    return _write(data, &value, 4, 1);
}

bool WriteU64(SerialData* data, uint64_t value)
{
    uint32_t words[2] = {static_cast<uint32_t>(value >> 32), static_cast<uint32_t>(value)};
    return _write(data, words, 4, 2);
}

bool WriteName(SerialData* data, const char* name)
{
    // Zero-filled, so the bytes after a short name are written as zeros.
    char field[kNameFieldSize] = {};
    std::strncpy(field, name ? name : "", kNameFieldSize - 1);
    return _write(data, field, 1, kNameFieldSize);
}

bool WriteBytes(SerialData* data, const void* bytes, uint32_t count)
{
    // Writing nothing succeeds, even without a stream.
    return count == 0 || _write(data, bytes, 1, count);
}

} // namespace PropertyStream
} // namespace Qorv
