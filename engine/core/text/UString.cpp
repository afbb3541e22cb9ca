/*
 * Works on zero-terminated 16-bit strings unit by unit, in buffers the caller supplies. UStrncat
 * and UStrcpyTerminated both end in UStrncatlim, which holds the capacity rule; the UTF-8
 * converters loop over DecodeUTF8 and EncodeUTF8, which move the caller's pointer along by one
 * character per call. Functions that take no capacity need a destination that is already large
 * enough.
 */
#include "engine/core/text/UString.h"

namespace Qorv {

uint32_t UStrlen(const char16_t* s)
{
    uint32_t n = 0;
    while (s[n])
        ++n;
    return n;
}

int32_t UStrcmp(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b)
    {
        ++a;
        ++b;
    }
    return static_cast<int32_t>(*a) - static_cast<int32_t>(*b);
}

char16_t* UStrcpy(char16_t* dst, const char16_t* src)
{
    while ((*dst = *src) != 0)
    {
        ++dst;
        ++src;
    }
    return dst;
}

char16_t* UStrncpy(char16_t* dst, const char16_t* src, uint32_t n)
{
    uint32_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

char16_t* UStrcat(char16_t* dst, const char16_t* src)
{
    UStrcpy(dst + UStrlen(dst), src);
    return dst;
}

char16_t* UStrncatlim(char16_t* dst, const char16_t* src, uint32_t capacity, uint32_t limit)
{
    if (capacity == 0)
        return dst;
    uint32_t length = UStrlen(dst);
    // One unit stays free for the terminator: with capacity 6, "abc" plus "defg" gives "abcde".
    for (uint32_t added = 0; added < limit && *src && length + 1 < capacity; ++added)
        dst[length++] = *src++;
    if (length < capacity)
        dst[length] = 0;
    return dst;
}

char16_t* UStrncat(char16_t* dst, const char16_t* src, uint32_t capacity)
{
    return UStrncatlim(dst, src, capacity, 0xFFFFFFFFu);
}

char16_t* UStrcpyTerminated(char16_t* dst, const char16_t* src, uint32_t capacity)
{
    if (capacity == 0)
        return dst;
    // UStrncat measures dst first, so dst must already hold a terminated string.
    dst[0] = 0;
    return UStrncat(dst, src, capacity);
}

void AsciiToUCS2(char16_t* dst, const char* src)
{
    // The signed char step gives the same result where plain char is unsigned: 0xE9 becomes -23
    // and then 0xFFE9.
    while (*src)
        *dst++ = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(*src++)));
    *dst = 0;
}

void ReplaceCharWithString(const char16_t* src, char16_t ch, const char16_t* replacement, char16_t* dst,
                           uint32_t capacity)
{
    if (capacity == 0)
        return;
    uint32_t length = 0;
    for (; *src && length + 1 < capacity; ++src)
    {
        if (*src != ch)
        {
            dst[length++] = *src;
            continue;
        }
        // The inserted text is not scanned again, so it may contain ch; an empty replacement
        // deletes ch.
        for (const char16_t* r = replacement; *r && length + 1 < capacity; ++r)
            dst[length++] = *r;
    }
    dst[length] = 0;
}

char16_t DecodeUTF8(const unsigned char** p)
{
    uint32_t b = *(*p)++;
    if (b < 0x80)
        return static_cast<char16_t>(b);
    // Continuation bytes (0x80-0xBF), 0xC0, 0xC1 and bytes above 0xF4 cannot start a sequence.
    if (b < 0xC2 || b > 0xF4)
        return 0;
    // The lead byte's marker bits make the loop run once per continuation
    // byte: once for 0xC2-0xDF, twice for 0xE0-0xEF, three times for 0xF0-0xF4.
    uint32_t value = b & 0x7F;
    uint32_t limit = 0x40;
    // For 0xC3 0xA9, value starts at 0x43; one pass gives (0x03 << 6) | 0x29 = 0xE9, below the new
    // limit 0x800, and the loop stops. For 0xE2 0x82 0xAC the first pass gives 0x882, not below
    // 0x800, and the second (0x82 << 6) | 0x2C = 0x20AC, below 0x10000.
    do
    {
        uint32_t mask = limit - 1;
        uint32_t c = **p;
        if (c == 0)
            return 0; // cut short: leave the terminator for the caller
        ++*p;
        limit <<= 5;
        value = ((value & mask) << 6) | (c & 0x3F);
    } while (value >= limit);
    return static_cast<char16_t>(value & 0xFFFF);
}

void EncodeUTF8(char** p, char16_t unit)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(*p);
    if (unit < 0x80)
    {
        *out++ = static_cast<unsigned char>(unit);
    }
    else if (unit < 0x800)
    {
        *out++ = static_cast<unsigned char>(0xC0 | (unit >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
    }
    else
    {
        *out++ = static_cast<unsigned char>(0xE0 | (unit >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
    }
    *p = reinterpret_cast<char*>(out);
}

void UTF8ToUCS2(char16_t* dst, const char* src, uint32_t capacity)
{
    if (capacity == 0)
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
    uint32_t length = 0;
    // DecodeUTF8 consumes at least one byte when *p is not 0, so the loop advances even on invalid
    // input.
    while (*p && length + 1 < capacity)
        dst[length++] = DecodeUTF8(&p);
    dst[length] = 0;
}

void UCS2ToUTF8(char* dst, const char16_t* src, uint32_t capacity)
{
    if (capacity == 0)
        return;
    char* out = dst;
    char* end = dst + capacity - 1;
    for (; *src; ++src)
    {
        // These sizes have to match the branches of EncodeUTF8, which does no space check itself.
        uint32_t size = *src < 0x80 ? 1 : (*src < 0x800 ? 2 : 3);
        // With capacity 4 and 'a' followed by U+20AC, 2 bytes are left where 3 are needed, so the
        // result is "a" and not a broken sequence.
        if (static_cast<uint32_t>(end - out) < size)
            break;
        EncodeUTF8(&out, *src);
    }
    *out = 0;
}

} // namespace Qorv
