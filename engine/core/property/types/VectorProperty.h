#pragma once
// Type 4: a Vector3 field; three 4-byte floats x, y, z in data.
#include "engine/core/property/PropertyLocalStorage.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/ValueProperty.h"

namespace Qorv {

struct Vector3;

class VectorProperty : public ValueProperty<VectorProperty, Vector3, kPropertyTypeVector>
{
public:
    static constexpr unsigned int kMinTextSize = 6;
    static Vector3 DefaultValue();
    static bool ValuesEqual(const Vector3& a, const Vector3& b);

    // Starts from (0, 0, 0), so a value cut short keeps zeros where bytes are missing.
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    // "%f %f %f"; the field is unchanged unless all three parse.
    bool FromString(void* object, const char* text) override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    virtual void SetValue(void* object, const Vector3& value);
    // The field itself.
    virtual const Vector3& GetValue(const void* object) { return *_value(object); }
};

using VectorPropertyLocalStorage = PropertyLocalStorage<VectorProperty>;

} // namespace Qorv
