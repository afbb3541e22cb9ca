#pragma once
// The common shape of a property whose field holds one value of TValue:
// type id, comparison, cloning and copying through the type's own GetValue
// and SetValue, and the field access that the local-storage form redirects.
// TDerived is the concrete property class; it declares GetValue, SetValue and
// the stream and text conversions.
#include <cstring>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyMemory.h"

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
        {
            _copyBindingTo(clone);
            _copyBoundDefaultTo(*clone);
        }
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

    void _copyBoundDefaultTo(ValueProperty& clone) const
    {
        if (mpBoundDefault && clone._keepBoundDefault())
            std::memcpy(clone.mpBoundDefault, mpBoundDefault, sizeof(TValue));
    }
    void _noteBoundDefault() override
    {
        if (_keepBoundDefault())
            std::memcpy(mpBoundDefault, GetAddress(), sizeof(TValue));
    }
    void _restoreBoundDefault() const override
    {
        if (mpBoundDefault)
            std::memcpy(GetAddress(), mpBoundDefault, sizeof(TValue));
    }

public:
    ~ValueProperty() override { PropertyMemory::Free(mpBoundDefault); }

private:
    // Room for the default of a field in a class-wide record; false when memory is short.
    bool _keepBoundDefault()
    {
        if (!mpBoundDefault)
            mpBoundDefault = PropertyMemory::Allocate(sizeof(TValue));
        return mpBoundDefault != nullptr;
    }

    // The bound field's content when it was bound, as bytes (only class-wide records have one).
    void* mpBoundDefault = nullptr;

    TDerived* _self() { return static_cast<TDerived*>(this); }
};

} // namespace Qorv
