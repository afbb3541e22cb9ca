#pragma once
// Type 2: a one-byte field holding 0 or 1; a u32 in data, any nonzero value
// true, written as 0 or 1.
#include "engine/core/property/PropertyLocalStorage.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/ValueProperty.h"

namespace Qorv {

class BoolProperty : public ValueProperty<BoolProperty, bool, kPropertyTypeBool>
{
public:
    static bool DefaultValue() { return false; }

    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    bool FromString(void* object, const char* text) override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    virtual void SetValue(void* object, bool value) { *_value(object) = value; }
    // Reads the field as a byte: a field holding another nonzero value still counts as true.
    virtual bool GetValue(const void* object) { return *reinterpret_cast<const unsigned char*>(_value(object)) != 0; }
};

using BoolPropertyLocalStorage = PropertyLocalStorage<BoolProperty>;

} // namespace Qorv
