#include "engine/gfx/device/ColorProperty.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/property/PropertyStream.h"

namespace Qorv {

Property* ColorProperty::Clone()
{
    ColorProperty* clone = new ColorProperty();
    if (clone)
        _copyBindingTo(clone);
    return clone;
}

bool ColorProperty::Read(void* object, SerialData* data)
{
    // Channels are single bytes: no byte-order reversal.
    int32_t value = 0;
    bool complete = data && data->ReadBytes(&value, 4);
    SetValue(object, value);
    return complete;
}

bool ColorProperty::Write(const void* object, SerialData* data)
{
    return PropertyStream::WriteBytes(data, _value(object), 4);
}

} // namespace Qorv
