/*
 * Converts a one-byte flag to and from a u32 in the stream and a single '0' or '1' in text.
 */
#include "engine/core/property/types/BoolProperty.h"

#include "engine/core/property/PropertyStream.h"

namespace Qorv {

bool BoolProperty::Read(void* object, SerialData* data)
{
    uint32_t value = 0;
    bool complete = PropertyStream::ReadU32(data, value);
    SetValue(object, value != 0);
    return complete;
}

bool BoolProperty::Write(const void* object, SerialData* data)
{
    // The field is read as a byte, so a stored 2 is still written as 1.
    return PropertyStream::WriteU32(data, *reinterpret_cast<const unsigned char*>(_value(object)) != 0 ? 1u : 0u);
}

bool BoolProperty::FromString(void* object, const char* text)
{
    // Only the first character counts: "10" gives true, while "true", empty or null text gives
    // false.
    SetValue(object, text && text[0] == '1');
    return true;
}

bool BoolProperty::ToString(const void* object, char* buffer, unsigned int size)
{
    if (!buffer || size < 2)
        return false;
    buffer[0] = *reinterpret_cast<const unsigned char*>(_value(object)) ? '1' : '0';
    buffer[1] = '\0';
    return true;
}

} // namespace Qorv
