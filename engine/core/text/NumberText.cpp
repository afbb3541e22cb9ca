#include "engine/core/text/NumberText.h"

#include "engine/core/text/UString.h"

namespace Qorv {

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The units a number may be made of.
bool IsNumberText(const char16_t* s)
{
    for (; *s; ++s)
    {
        if (!IsDigit(*s) && *s != u',' && *s != u'-' && *s != u'.')
            return false;
    }
    return true;
}

} // namespace

void NumToNWString(char16_t* dst, int32_t value, uint32_t capacity, uint32_t minDigits)
{
    if (capacity < 2)
    {
        if (capacity == 1)
            dst[0] = 0;
        return;
    }
    if (capacity <= minDigits)
        minDigits = capacity - 1;
    uint32_t length = 0;
    if (value == 0)
    {
        while (length < minDigits)
            dst[length++] = u'0';
        dst[length] = 0;
        return;
    }
    // The sign takes a place only from the room in dst, never from the ten
    // digits a 32-bit value can need.
    uint32_t room = capacity - 1;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0)
    {
        dst[length++] = u'-';
        --room;
        magnitude = 0u - magnitude; // unsigned, so the most negative value works
    }
    uint32_t places = room < 10 ? room : 10;
    uint32_t divisor = 1;
    for (uint32_t i = 1; i < places; ++i)
        divisor *= 10;
    for (uint32_t place = places; place >= 1; --place, divisor /= 10)
    {
        if (magnitude >= divisor)
            dst[length++] = static_cast<char16_t>(u'0' + (magnitude / divisor) % 10);
        else if (place <= minDigits)
            dst[length++] = u'0';
    }
    dst[length] = 0;
}

// Only the digits of the integer part are grouped: a sign or a fraction
// counted as digits would give "-,123,456".
void AddNumericSeparators(char16_t* dst, const char16_t* src, uint32_t capacity, char16_t separator)
{
    if (dst == src || capacity == 0)
        return;
    uint32_t length = UStrlen(src);
    uint32_t start = src[0] == u'-' ? 1 : 0;
    uint32_t digits = 0;
    while (IsDigit(src[start + digits]))
        ++digits;
    uint32_t separators = digits >= 1 ? (digits - 1) / 3 : 0;
    if (digits < 4 || !IsNumberText(src) || length + separators >= capacity)
    {
        UStrcpyTerminated(dst, src, capacity);
        return;
    }
    uint32_t out = 0;
    for (uint32_t i = 0; i < start; ++i)
        dst[out++] = src[i];
    for (uint32_t i = 0; i < digits; ++i)
    {
        if (i > 0 && (digits - i) % 3 == 0)
            dst[out++] = separator;
        dst[out++] = src[start + i];
    }
    for (uint32_t i = start + digits; i < length; ++i)
        dst[out++] = src[i];
    dst[out] = 0;
}

void ReplaceTag(char16_t* dst, uint32_t capacity, const char16_t* src, const char16_t* value, char16_t tag)
{
    if (capacity == 0)
        return;
    dst[0] = 0;
    uint32_t i = 0;
    while (src[i] && src[i] != tag)
        ++i;
    if (!src[i])
    {
        UStrncat(dst, src, capacity);
        return;
    }
    UStrncatlim(dst, src, capacity, i);
    UStrncat(dst, value, capacity);
    UStrncat(dst, src + i + 1, capacity);
}

} // namespace Qorv
