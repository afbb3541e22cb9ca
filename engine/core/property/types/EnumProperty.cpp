/*
 * Copies an enum property as its own type and prints its value as a decimal number.
 */
#include "engine/core/property/types/EnumProperty.h"

#include <cstdio>

namespace Qorv {

Property* EnumProperty::Clone()
{
    EnumProperty* clone = new EnumProperty();
    if (clone)
    {
        _copyBindingTo(clone);
        _copyBoundDefaultTo(*clone);
    }
    return clone;
}

bool EnumProperty::ToString(const void* object, char* buffer, unsigned int size)
{
    // The longest value, -2147483648, takes 11 characters plus the terminator.
    if (!buffer || size < kTextSize)
        return false;
    std::snprintf(buffer, size, "%d", *_value(object));
    return true;
}

} // namespace Qorv
