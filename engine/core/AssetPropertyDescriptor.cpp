/*
 * Describes asset reference properties and creates them in either form: one that reaches a field
 * in an object, or one that stores the id itself.
 */
#include "engine/core/AssetPropertyDescriptor.h"

#include "engine/core/AssetProperty.h"

namespace Qorv {
namespace Game {

uint32_t AssetPropertyDescriptor::GetType() const
{
    return AssetProperty::kTypeId;
}

PropertyDescriptor* AssetPropertyDescriptor::Clone()
{
    AssetPropertyDescriptor* clone = new AssetPropertyDescriptor();
    if (clone)
        _copyBaseTo(clone);
    return clone;
}

Property* AssetPropertyDescriptor::CreateProperty(bool localStorage)
{
    Property* property = localStorage ? static_cast<Property*>(new AssetPropertyLocalStorage())
                                      : static_cast<Property*>(new AssetProperty());
    // Only the name is passed on; this method does not bind the property to a field.
    if (property)
        property->SetName(GetName());
    return property;
}

} // namespace Game
} // namespace Qorv
