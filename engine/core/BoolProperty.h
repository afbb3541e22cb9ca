#pragma once
// Type 2: a one-byte field holding 0 or 1; a u32 in data, any nonzero value
// true, written as 0 or 1.
#include "engine/core/Property.h"
#include "engine/core/PropertyLocalStorage.h"

namespace Qorv {

class BoolProperty : public Property
{
public:
    using ValueType = bool;
    static constexpr uint32_t kTypeId = 2;
    static bool DefaultValue() { return false; }

    uint32_t GetType() const override { return kTypeId; }
    bool Equals(void* object, const void* otherObject, Property* otherProperty) override;
    Property* Clone() override;
    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override;
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    bool FromString(void* object, const char* text) override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    virtual void SetValue(void* object, bool value) { *_value(object) = value; }
    // Reads the field as a byte: a field holding another nonzero value still counts as true.
    virtual bool GetValue(const void* object) { return *reinterpret_cast<const unsigned char*>(_value(object)) != 0; }

protected:
    virtual bool* _value(void* object) { return static_cast<bool*>(_fieldAddress(object)); }
    virtual const bool* _value(const void* object) const
    {
        return static_cast<const bool*>(_fieldAddress(object));
    }
};

using BoolPropertyLocalStorage = PropertyLocalStorage<BoolProperty>;

} // namespace Qorv
