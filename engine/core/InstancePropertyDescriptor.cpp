/*
 * Supplies the type id, descriptor copies and new properties for instance references.
 */
#include "engine/core/InstancePropertyDescriptor.h"

#include "engine/core/InstanceProperty.h"

namespace Qorv {
namespace Game {

uint32_t InstancePropertyDescriptor::GetType() const
{
    return InstanceProperty::kTypeId;
}

PropertyDescriptor* InstancePropertyDescriptor::Clone()
{
    InstancePropertyDescriptor* clone = new InstancePropertyDescriptor();
    if (clone)
        _copyBaseTo(clone);
    return clone;
}

Property* InstancePropertyDescriptor::CreateProperty(bool localStorage)
{
    // Local storage selects the variant that keeps the raw id, otherwise the one that links a
    // pointer. The name is set here because PropertyList finds properties by it.
    Property* property = localStorage ? static_cast<Property*>(new InstancePropertyLocalStorage())
                                      : static_cast<Property*>(new InstanceProperty());
    if (property)
        property->SetName(GetName());
    return property;
}

} // namespace Game
} // namespace Qorv
