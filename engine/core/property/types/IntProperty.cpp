/*
 * Moves a signed 32-bit field between the object, binary data and decimal text, checking values
 * read from data against those the property declares.
 */
#include "engine/core/property/types/IntProperty.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/property/PropertyStream.h"

namespace Qorv {

bool IntProperty::Read(void* object, SerialData* data)
{
    int32_t value = 0;
    bool complete = PropertyStream::ReadS32(data, value);
    // A refused value still returns true, as its four bytes were consumed. The field then takes
    // the first declared value under kUseFirst and otherwise stays as it was. An incomplete read
    // skips the check.
    if (complete && DeclaresValues() && GetRefusal() != kTakeOthers)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        if (!_inRange(value, text))
        {
            if (GetRefusal() == kUseFirst)
                SetValue(object, FirstValue());
            return true;
        }
    }
    SetValue(object, value);
    return complete;
}

bool IntProperty::Write(const void* object, SerialData* data)
{
    return PropertyStream::WriteS32(data, *_value(object));
}

bool IntProperty::FromString(void* object, const char* text)
{
    // Text that does not start with a number stores 0, as does null.
    SetValue(object, std::atoi(text ? text : ""));
    return true;
}

bool IntProperty::ToString(const void* object, char* buffer, unsigned int size)
{
    if (!buffer || size < 2)
        return false;
    std::snprintf(buffer, size - 1, "%d", *_value(object));
    return true;
}

} // namespace Qorv
