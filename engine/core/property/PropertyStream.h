#pragma once
// Element reads and writes for property data, in the stream's byte order.
// Each read reports whether the whole element arrived, so the readers above
// can fail a record instead of drifting out of step.
#include <cstdint>

namespace Qorv {

class SerialData;

namespace PropertyStream {

// Fixed name fields in files: 32 bytes, NUL-padded, 31 characters count.
constexpr unsigned int kNameFieldSize = 32;

// A hash of the characters of a name that count (at most 31), so lookups
// compare a number before they compare text. Names equal in their first 31
// characters hash alike.
inline uint32_t NameHash(const char* name)
{
    uint32_t hash = 2166136261u;
    for (unsigned int i = 0; i < kNameFieldSize - 1 && name[i]; ++i)
        hash = (hash ^ static_cast<uint8_t>(name[i])) * 16777619u;
    return hash;
}

bool ReadU8(SerialData* data, uint8_t& value);
bool ReadU32(SerialData* data, uint32_t& value);
bool ReadS32(SerialData* data, int32_t& value);
bool ReadFloat(SerialData* data, float& value);
// Two u32, most significant first.
bool ReadU64(SerialData* data, uint64_t& value);
// Reads the 32 bytes as they are and terminates the copy at 31 characters.
bool ReadName(SerialData* data, char (&name)[kNameFieldSize]);
// Consumes length bytes of text, keeps at most capacity - 1 of them in dest and terminates
// (dest may be null with capacity 0 to drop the text). *kept (optional) receives the number
// kept. False when the stream ended first.
bool ReadText(SerialData* data, uint32_t length, char* dest, uint32_t capacity, uint32_t* kept = nullptr);

// Skips of dropped values, by their encoding: a fixed number of bytes, or a
// u32 length and that many bytes of text. False when the stream ended first.
template <uint32_t TBytes>
bool SkipFixed(SerialData* data);
bool SkipText(SerialData* data);

bool WriteU8(SerialData* data, uint8_t value);
bool WriteU32(SerialData* data, uint32_t value);
bool WriteS32(SerialData* data, int32_t value);
bool WriteFloat(SerialData* data, float value);
bool WriteU64(SerialData* data, uint64_t value);
bool WriteName(SerialData* data, const char* name);
bool WriteBytes(SerialData* data, const void* bytes, uint32_t count);

bool SkipBytes(SerialData* data, uint32_t bytes);

template <uint32_t TBytes>
bool SkipFixed(SerialData* data)
{
    return SkipBytes(data, TBytes);
}

} // namespace PropertyStream
} // namespace Qorv
