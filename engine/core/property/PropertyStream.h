#pragma once
// Element reads and writes for property data, in the stream's byte order.
// Each read reports whether the whole element arrived, so the readers above
// can fail a record instead of drifting out of step.
#include <cstdint>
#include <cstring>

namespace Qorv {

class SerialData;

namespace PropertyStream {

// Fixed name fields in files: 32 bytes, NUL-padded, 31 characters count.
constexpr unsigned int kNameFieldSize = 32;

// The characters of a name that count: at most 31.
inline unsigned int NameLength(const char* name)
{
    return static_cast<unsigned int>(strnlen(name, kNameFieldSize - 1));
}

// Eight characters as one number, the first in the low byte.
inline uint64_t NameWord(const char* text)
{
    uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? __builtin_bswap64(word) : word;
}

inline uint32_t NameWord32(const char* text)
{
    uint32_t word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

// The length of a name in a whole field (as ReadName leaves it: terminated
// within its 32 bytes), eight characters at a time.
inline unsigned int FieldNameLength(const char (&field)[kNameFieldSize])
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    for (unsigned int i = 0; i < kNameFieldSize; i += 8)
    {
        const uint64_t word = NameWord(field + i);
        // The lowest high bit set marks the first NUL (higher ones may be false).
        const uint64_t zeros = (word - kOnes) & ~word & kHighs;
        if (zeros)
            return i + static_cast<unsigned int>(__builtin_ctzll(zeros)) / 8;
    }
    return kNameFieldSize - 1; // not reached: the field is terminated
}

inline uint64_t MixNameHash(uint64_t hash)
{
    return hash * 0x9E3779B97F4A7C15ull;
}

// A hash of the length characters of a name that count (NameLength), so
// lookups compare a number before they compare text; eight characters at a
// time. Names equal in their first 31 characters hash alike.
inline uint32_t NameHash(const char* name, unsigned int length)
{
    uint64_t hash = 0xCBF29CE484222325ull + length;
    unsigned int i = 0;
    for (; i + 8 <= length; i += 8)
        hash = MixNameHash(hash ^ NameWord(name + i));
    if (i < length)
    {
        // The last characters, read as the end of a whole word where there is one.
        uint64_t tail = 0;
        if (length >= 8)
            tail = NameWord(name + length - 8) >> (8 * (8 - (length - i)));
        else
            for (; i < length; ++i)
                tail = (tail << 8) | static_cast<uint8_t>(name[i]);
        hash = MixNameHash(hash ^ tail);
    }
    return static_cast<uint32_t>((hash >> 32) ^ (hash >> 7));
}

inline uint32_t NameHash(const char* name)
{
    return NameHash(name, NameLength(name));
}

// Whether the first length characters of two names, each at least that long,
// are the same; whole words at a time.
inline bool NamesEqual(const char* a, const char* b, unsigned int length)
{
    if (length >= 8)
    {
        for (unsigned int i = 0; i + 8 < length; i += 8)
            if (NameWord(a + i) != NameWord(b + i))
                return false;
        return NameWord(a + length - 8) == NameWord(b + length - 8);
    }
    if (length >= 4)
        return NameWord32(a) == NameWord32(b) && NameWord32(a + length - 4) == NameWord32(b + length - 4);
    for (unsigned int i = 0; i < length; ++i)
        if (a[i] != b[i])
            return false;
    return true;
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
