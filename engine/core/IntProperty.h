/*
 * Gives typed access to an int32_t that sits at the address _fieldAddress returns. The non-const
 * _value serves writes and the const one serves reads. Both cast a void pointer, so the property
 * has to be bound to a field of exactly this type.
 */
#pragma once
// Type 1: a signed 32-bit field; one 4-byte signed integer in data.
#include "engine/core/Property.h"
#include "engine/core/PropertyLocalStorage.h"

namespace Qorv {

class IntProperty : public Property
{
public:
    using ValueType = int32_t;
    static constexpr uint32_t kTypeId = 1;
    static int32_t DefaultValue() { return 0; }

    uint32_t GetType() const override { return kTypeId; }
    bool Equals(void* object, const void* otherObject, Property* otherProperty) override;
    Property* Clone() override;
    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override;
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    bool FromString(void* object, const char* text) override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    // The value is stored as given, with no clamping. A subclass that keeps its value elsewhere
    // has to override both _value overloads, or GetValue will not see it.
    virtual void SetValue(void* object, int32_t value) { *_value(object) = value; }
    virtual int32_t GetValue(const void* object) { return *_value(object); }

protected:
    virtual int32_t* _value(void* object) { return static_cast<int32_t*>(_fieldAddress(object)); }
    virtual const int32_t* _value(const void* object) const
    {
        return static_cast<const int32_t*>(_fieldAddress(object));
    }
};

using IntPropertyLocalStorage = PropertyLocalStorage<IntProperty>;

} // namespace Qorv
