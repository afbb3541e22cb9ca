#pragma once
// Type 4: a Vector3 field; three 4-byte floats x, y, z in data.
#include "engine/core/Property.h"
#include "engine/core/PropertyLocalStorage.h"

namespace Qorv {

struct Vector3;

class VectorProperty : public Property
{
public:
    using ValueType = Vector3;
    static constexpr uint32_t kTypeId = 4;
    static constexpr unsigned int kMinTextSize = 6;
    static Vector3 DefaultValue();

    uint32_t GetType() const override { return kTypeId; }
    bool Equals(void* object, const void* otherObject, Property* otherProperty) override;
    Property* Clone() override;
    void Copy(void* object, const void* sourceObject, Property* sourceProperty) override;
    // Starts from (0, 0, 0), so a value cut short keeps zeros where bytes are missing.
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    // "%f %f %f"; the field is unchanged unless all three parse.
    bool FromString(void* object, const char* text) override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    virtual void SetValue(void* object, const Vector3& value);
    // The field itself.
    virtual const Vector3& GetValue(const void* object) { return *_value(object); }

protected:
    virtual Vector3* _value(void* object) { return static_cast<Vector3*>(_fieldAddress(object)); }
    virtual const Vector3* _value(const void* object) const
    {
        return static_cast<const Vector3*>(_fieldAddress(object));
    }
};

using VectorPropertyLocalStorage = PropertyLocalStorage<VectorProperty>;

} // namespace Qorv
