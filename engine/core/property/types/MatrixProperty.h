#pragma once
// Type 5: a Matrix4 field; in data 4 rows of 3 floats (columns 0-2). The
// fourth column is not stored and reads back as (0, 0, 0, 1).
#include "engine/core/property/PropertyLocalStorage.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/ValueProperty.h"

namespace Qorv {

struct Matrix4;

class MatrixProperty : public ValueProperty<MatrixProperty, Matrix4, kPropertyTypeMatrix>
{
public:
    static constexpr unsigned int kMinTextSize = 24;
    static Matrix4 DefaultValue(); // identity

    // A matrix places its object: one that places nowhere refuses the object.
    MatrixProperty() { SetRefusal(kFailObject); }
    static bool ValuesEqual(const Matrix4& a, const Matrix4& b);

    // Starts from the identity, so rows cut short stay identity rows.
    bool Read(void* object, SerialData* data) override;
    bool Write(const void* object, SerialData* data) override;
    // Twelve "%f" (rows 0-3, columns 0-2); the field is unchanged unless all parse.
    bool FromString(void* object, const char* text) override;
    bool ToString(const void* object, char* buffer, unsigned int size) override;

    virtual void SetValue(void* object, const Matrix4& value);
    // The field itself.
    virtual const Matrix4& GetValue(const void* object) { return *_value(object); }
};

using MatrixPropertyLocalStorage = PropertyLocalStorage<MatrixProperty>;

} // namespace Qorv
