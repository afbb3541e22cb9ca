/*
 * Keeps the default of a vector property as three plain floats and hands it to each property it
 * creates. The default comes from an init string or from serialized data, where it follows the
 * base descriptor's fields in the order x, y, z.
 */
#include "engine/core/property/types/VectorPropertyDescriptor.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/math/Vector3.h"
#include "engine/core/property/types/VectorProperty.h"

namespace Qorv {

uint32_t VectorPropertyDescriptor::GetType() const
{
    return VectorProperty::kTypeId;
}

PropertyDescriptor* VectorPropertyDescriptor::Clone()
{
    VectorPropertyDescriptor* clone = new VectorPropertyDescriptor();
    if (clone)
    {
        _copyBaseTo(clone);
        std::memcpy(clone->mafDefault, mafDefault, sizeof(mafDefault));
    }
    return clone;
}

Property* VectorPropertyDescriptor::CreateProperty(bool localStorage)
{
    Vector3 value = VectorProperty::DefaultValue();
    value.x = mafDefault[0];
    value.y = mafDefault[1];
    value.z = mafDefault[2];
    return _newProperty<VectorProperty, VectorPropertyLocalStorage>(localStorage, value);
}

bool VectorPropertyDescriptor::ProcessInitString(const char* text)
{
    return _applyInitString<kMaxTokens>(text, false, false, [this](char** tokens, int count) {
        // The name and three numbers make four tokens, so number i is in token i + 1. atof gives 0
        // for a token that is no number: VECTOR(1, 2.5, a) sets 1, 2.5, 0.
        if (count != 4 || std::strcmp(tokens[0], "VECTOR") != 0)
            return false;
        for (int i = 0; i < 3; ++i)
            mafDefault[i] = static_cast<float>(std::atof(tokens[i + 1]));
        return true;
    });
}

bool VectorPropertyDescriptor::Read(SerialData* data)
{
    // The order must match Write. Reading stops at the first failure, so when y fails, x has
    // already been replaced and z is not tried.
    return PropertyDescriptor::Read(data) && PropertyStream::ReadFloat(data, mafDefault[0]) &&
           PropertyStream::ReadFloat(data, mafDefault[1]) && PropertyStream::ReadFloat(data, mafDefault[2]);
}

bool VectorPropertyDescriptor::Write(SerialData* data)
{
    return PropertyDescriptor::Write(data) && PropertyStream::WriteFloat(data, mafDefault[0]) &&
           PropertyStream::WriteFloat(data, mafDefault[1]) && PropertyStream::WriteFloat(data, mafDefault[2]);
}

} // namespace Qorv
