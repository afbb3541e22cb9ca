/*
 * Declares the property for a signed 32-bit field, with 0 as its default and its storage supplied
 * by the ValueProperty base.
 */
#pragma once
// Type 1: a signed 32-bit field; one 4-byte signed integer in data.
#include "engine/core/property/PropertyLocalStorage.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/ValueProperty.h"

namespace Qorv {

class IntProperty : public ValueProperty<IntProperty, int32_t, kPropertyTypeInt>
{
public:
    static int32_t DefaultValue() { return 0; }

    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    bool FromString(void* object, const char* text) override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    // Reading and text parsing store through this virtual, so an override sees those values too;
    // Write and ToString read the field directly.
    virtual void SetValue(void* object, int32_t value) { *_value(object) = value; }
    virtual int32_t GetValue(const void* object) { return *_value(object); }
};

using IntPropertyLocalStorage = PropertyLocalStorage<IntProperty>;

} // namespace Qorv
