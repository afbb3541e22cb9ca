#pragma once
// The common shape of a property whose field holds one value of TValue:
// type id, comparison, cloning and copying through the type's own GetValue
// and SetValue, and the field access that the local-storage form redirects.
// TDerived is the concrete property class; it declares GetValue, SetValue and
// the stream and text conversions.
#include "engine/core/property/Property.h"

namespace Qorv {

template <class TDerived, class TValue, uint32_t TTypeId>
class ValueProperty : public Property
{
public:
    using ValueType = TValue;
    static constexpr uint32_t kTypeId = TTypeId;

    // Exact comparison; a type whose value has no operator== hides this.
    static bool ValuesEqual(const TValue& a, const TValue& b) { return a == b; }

    uint32_t GetType() const override { return kTypeId; }

    bool Equals(void* object, const void* otherObject, Property* otherProperty) override
    {
        if (!otherProperty || otherProperty->GetType() != GetType())
            return false;
        return TDerived::ValuesEqual(_self()->GetValue(object),
                                     static_cast<TDerived*>(otherProperty)->GetValue(otherObject));
    }

    Property* Clone() override
    {
        TDerived* clone = new TDerived();
        if (clone)
            _copyBindingTo(clone);
        return clone;
    }

    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override
    {
        if (sourceProperty && sourceProperty->GetType() == GetType())
            _self()->SetValue(object, static_cast<TDerived*>(sourceProperty)->GetValue(sourceObject));
    }

protected:
    virtual TValue* _value(void* object) { return static_cast<TValue*>(_fieldAddress(object)); }
    virtual const TValue* _value(const void* object) const { return static_cast<const TValue*>(_fieldAddress(object)); }

private:
    TDerived* _self() { return static_cast<TDerived*>(this); }
};

} // namespace Qorv
