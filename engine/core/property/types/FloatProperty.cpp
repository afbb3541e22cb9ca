#include "engine/core/property/types/FloatProperty.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/property/PropertyStream.h"

namespace Qorv {

bool FloatProperty::Read(void* object, SerialData* data)
{
    float value = 0.0f;
    bool complete = PropertyStream::ReadFloat(data, value);
    if (complete && !_allFinite(&value, 1))
        return true;
    // The value is put into words only for a refusal: formatting every float
    // of a level costs more than reading it.
    if (complete && HasRange())
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        if (!_inRange(value, text))
            return true;
    }
    SetValue(object, value);
    return complete;
}

bool FloatProperty::Write(const void* object, SerialData* data)
{
    return PropertyStream::WriteFloat(data, *_value(object));
}

bool FloatProperty::FromString(void* object, const char* text)
{
    SetValue(object, static_cast<float>(std::atof(text ? text : "")));
    return true;
}

bool FloatProperty::ToString(const void* object, char* buffer, unsigned int size)
{
    if (!buffer || size < 2)
        return false;
    std::snprintf(buffer, size - 1, "%f", *_value(object));
    return true;
}

} // namespace Qorv
