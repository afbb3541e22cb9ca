/*
 * Moves a three-float vector between an object's field and binary data or text. Read and
 * FromString fill a local value first and store it through the virtual SetValue, while Write and
 * ToString take the field directly.
 */
#include "engine/core/property/types/VectorProperty.h"

#include <cstdio>

#include "engine/core/io/SerialData.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyStream.h"

namespace Qorv {

Vector3 VectorProperty::DefaultValue()
{
    Vector3 zero;
    zero.x = zero.y = zero.z = 0.0f;
    return zero;
}

bool VectorProperty::ValuesEqual(const Vector3& a, const Vector3& b)
{
    return a == b;
}

bool VectorProperty::Read(void* object, SerialData* data)
{
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    bool complete = data && data->ReadElements(xyz, 4, 3);
    // A complete value with a NaN or infinity is dropped: the field keeps its old value, and true
    // is returned because the data was all there.
    if (complete && !_allFinite(xyz, 3))
        return true;
    Vector3 value = DefaultValue();
    value.x = xyz[0];
    value.y = xyz[1];
    value.z = xyz[2];
    SetValue(object, value);
    return complete;
}

bool VectorProperty::Write(const void* object, SerialData* data)
{
    const Vector3& value = *_value(object);
    return PropertyStream::WriteFloat(data, value.x) && PropertyStream::WriteFloat(data, value.y) &&
           PropertyStream::WriteFloat(data, value.z);
}

bool VectorProperty::FromString(void* object, const char* text)
{
    Vector3 value = DefaultValue();
    // Parsing goes into the local value, so "1 2", which yields two numbers, fails without
    // touching the field.
    if (!text || std::sscanf(text, "%f %f %f", &value.x, &value.y, &value.z) != 3)
        return false;
    SetValue(object, value);
    return true;
}

bool VectorProperty::ToString(const void* object, char* buffer, unsigned int size)
{
    if (!buffer || size < kMinTextSize)
        return false;
    const Vector3& value = *_value(object);
    // With size 6 the limit passed is 5, so (1, 0, 0) becomes "1.00" and a terminator. Cut text
    // still returns true.
    std::snprintf(buffer, size - 1, "%f %f %f", value.x, value.y, value.z);
    return true;
}

void VectorProperty::SetValue(void* object, const Vector3& value)
{
    Vector3* field = _value(object);
    field->x = value.x;
    field->y = value.y;
    field->z = value.z;
}

} // namespace Qorv
