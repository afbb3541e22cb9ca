#pragma once
// The local-storage form of a property type: the value lives in the property,
// and the object and the location are ignored. The loader uses these to
// consume values that no field receives. TBase is the field-bound class; it
// names its ValueType and gives DefaultValue().
#include "engine/core/property/Property.h"

namespace Qorv {

template <class TBase>
class PropertyLocalStorage : public TBase
{
public:
    using ValueType = typename TBase::ValueType;

    PropertyLocalStorage() : mValue(TBase::DefaultValue()) {}

    Property* Clone() override
    {
        PropertyLocalStorage* clone = new PropertyLocalStorage();
        if (clone)
        {
            this->_copyBindingTo(clone);
            clone->mValue = mValue;
        }
        return clone;
    }

protected:
    ValueType* _value(void*) override { return &mValue; }
    const ValueType* _value(const void*) const override { return &mValue; }

private:
    ValueType mValue;
};

} // namespace Qorv
