/*
 * Gives a float field its stream and text conversions on top of the shared compare, clone and copy
 * code, which calls GetValue and SetValue here.
 */
#pragma once
// Type 0: a 32-bit float field; one 4-byte float in data.
#include "engine/core/property/PropertyLocalStorage.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/ValueProperty.h"

namespace Qorv {

class FloatProperty : public ValueProperty<FloatProperty, float, kPropertyTypeFloat>
{
public:
    static float DefaultValue() { return 0.0f; }

    // A complete value that fails the finite or range check leaves the field unchanged and still
    // returns true, since its bytes were consumed.
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    bool FromString(void* object, const char* text) override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    virtual void SetValue(void* object, float value) { *_value(object) = value; }
    virtual float GetValue(const void* object) { return *_value(object); }
};

using FloatPropertyLocalStorage = PropertyLocalStorage<FloatProperty>;

} // namespace Qorv
