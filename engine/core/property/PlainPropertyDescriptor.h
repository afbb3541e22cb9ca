#pragma once
// The descriptor of a type with no fields beyond the base descriptor's:
// TProperty and TLocalStorage are the type's two property classes, and
// TAcceptsInitString is what ProcessInitString answers to every string.
#include "engine/core/property/PropertyDescriptor.h"

namespace Qorv {

template <class TProperty, class TLocalStorage, bool TAcceptsInitString>
class PlainPropertyDescriptor : public PropertyDescriptor
{
public:
    uint32_t GetType() const override { return TProperty::kTypeId; }

    PropertyDescriptor* Clone() override
    {
        PlainPropertyDescriptor* clone = new PlainPropertyDescriptor();
        if (clone)
            _copyBaseTo(clone);
        return clone;
    }

    // A local-storage property starts from its type's default.
    Property* CreateProperty(bool localStorage) override
    {
        Property* property =
            localStorage ? static_cast<Property*>(new TLocalStorage()) : static_cast<Property*>(new TProperty());
        if (property)
            property->SetName(GetName());
        return property;
    }

    bool ProcessInitString(const char*) override { return TAcceptsInitString; }
};

} // namespace Qorv
