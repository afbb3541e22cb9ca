/*
 * Reads and writes a float inside an object through the pointer that _fieldAddress supplies.
 * GetValue and SetValue do not work out the address themselves: both go through the virtual _value
 * overloads, so where the float lives is decided in one place.
 */
#pragma once
// Type 0: a 32-bit float field; one 4-byte float in data.
#include "engine/core/Property.h"
#include "engine/core/PropertyLocalStorage.h"

namespace Qorv {

class FloatProperty : public Property
{
public:
    using ValueType = float;
    static constexpr uint32_t kTypeId = 0;
    static float DefaultValue() { return 0.0f; }

    uint32_t GetType() const override { return kTypeId; }
    bool Equals(void* object, const void* otherObject, Property* otherProperty) override;
    Property* Clone() override;
    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override;
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    bool FromString(void* object, const char* text) override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    virtual void SetValue(void* object, float value) { *_value(object) = value; }
    virtual float GetValue(const void* object) { return *_value(object); }

protected:
    // Override both _value overloads together: SetValue uses this one and GetValue the const one,
    // so changing just one makes a read miss what was written.
    virtual float* _value(void* object) { return static_cast<float*>(_fieldAddress(object)); }
    virtual const float* _value(const void* object) const
    {
        return static_cast<const float*>(_fieldAddress(object));
    }
};

using FloatPropertyLocalStorage = PropertyLocalStorage<FloatProperty>;

} // namespace Qorv
