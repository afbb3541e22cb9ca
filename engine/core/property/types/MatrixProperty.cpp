/*
 * Moves a 4x4 matrix field between the object, binary data and text, using only the first three
 * columns of each row. Both ways in start from the identity, which supplies the fourth column, and
 * store the result through SetValue. Data is also checked before it is stored: a matrix with a
 * non-finite value or without axes leaves the field untouched.
 */
#include "engine/core/property/types/MatrixProperty.h"

#include <cstdio>

#include "engine/core/io/SerialData.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/property/PropertyStream.h"

namespace Qorv {

namespace {

constexpr int kStoredValues = 12; // 4 rows x 3 columns

} // namespace

Matrix4 MatrixProperty::DefaultValue()
{
    return Matrix4::IDENTITY;
}

// Compares all 16 elements exactly, without a tolerance; a matrix containing NaN is unequal even
// to itself.
bool MatrixProperty::ValuesEqual(const Matrix4& a, const Matrix4& b)
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            if (a(r, c) != b(r, c))
                return false;
        }
    }
    return true;
}

bool MatrixProperty::Read(void* object, SerialData* data)
{
    Matrix4 value = Matrix4::IDENTITY;
    bool complete = true;
    for (int r = 0; r < 4 && complete; ++r)
    {
        float row[3];
        // A row is copied only once all three of its floats have arrived, so a row cut short keeps
        // its identity values.
        complete = data && data->ReadElements(row, 4, 3);
        for (int c = 0; c < 3 && complete; ++c)
            value(r, c) = row[c];
    }
    if (complete)
    {
        float rows[12];
        bool axes = false;
        // Index 7 is row 2, column 1. Only indexes 0 to 8 count towards the axes, so a matrix with
        // values in its last row alone is still refused.
        for (int i = 0; i < 12; ++i)
        {
            rows[i] = value(i / 3, i % 3);
            axes = axes || (i < 9 && rows[i] != 0.0f);
        }
        // True because the data was read in full; only the value is turned down.
        if (!_allFinite(rows, 12))
            return true;
        // All three axes zero: whatever is placed by it collapses to a point.
        if (!axes)
        {
            Refuse("a zero matrix", "has no axes");
            return true;
        }
    }
    // Data that ended early skips the checks above: the rows that did arrive are stored and false
    // is returned.
    SetValue(object, value);
    return complete;
}

bool MatrixProperty::Write(const void* object, SerialData* data)
{
    const Matrix4& value = *_value(object);
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            if (!PropertyStream::WriteFloat(data, value(r, c)))
                return false;
        }
    }
    return true;
}

bool MatrixProperty::FromString(void* object, const char* text)
{
    float v[kStoredValues];
    if (!text || std::sscanf(text, "%f %f %f %f %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                             &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]) != kStoredValues)
        return false;
    Matrix4 value = Matrix4::IDENTITY;
    // Value 10 goes to row 3, column 1, the same order in which ToString prints.
    for (int i = 0; i < kStoredValues; ++i)
        value(i / 3, i % 3) = v[i];
    SetValue(object, value);
    return true;
}

bool MatrixProperty::ToString(const void* object, char* buffer, unsigned int size)
{
    if (!buffer || size < kMinTextSize)
        return false;
    const Matrix4& m = *_value(object);
    std::snprintf(buffer, size - 1, "%f %f %f %f %f %f %f %f %f %f %f %f", m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1),
                  m(1, 2), m(2, 0), m(2, 1), m(2, 2), m(3, 0), m(3, 1), m(3, 2));
    return true;
}

void MatrixProperty::SetValue(void* object, const Matrix4& value)
{
    *_value(object) = value;
}

} // namespace Qorv
