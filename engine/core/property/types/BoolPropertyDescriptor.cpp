/*
 * Keeps the default of a bool property, taken from an init string or a u32 in the stream, and
 * passes it to the properties it creates. Init strings go through _apply, which relies on the two
 * exact, case-sensitive word tests below.
 */
#include "engine/core/property/types/BoolPropertyDescriptor.h"

#include <cstring>

#include "engine/core/property/types/BoolProperty.h"

namespace Qorv {

namespace {

bool _isTrue(const char* text)
{
    return std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0;
}

bool _isFalse(const char* text)
{
    return std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0;
}

} // namespace

uint32_t BoolPropertyDescriptor::GetType() const
{
    return BoolProperty::kTypeId;
}

PropertyDescriptor* BoolPropertyDescriptor::Clone()
{
    BoolPropertyDescriptor* clone = new BoolPropertyDescriptor();
    if (clone)
    {
        _copyBaseTo(clone);
        clone->mbDefault = mbDefault;
    }
    return clone;
}

Property* BoolPropertyDescriptor::CreateProperty(bool localStorage)
{
    return _newProperty<BoolProperty, BoolPropertyLocalStorage>(localStorage, mbDefault);
}

bool BoolPropertyDescriptor::ProcessInitString(const char* text)
{
    return _applyInitString<kMaxTokens>(text, false, false,
                                        [this](char** tokens, int count) { return _apply(tokens, count); });
}

bool BoolPropertyDescriptor::_apply(char** tokens, int count)
{
    if (std::strcmp(tokens[0], "DEFAULT") == 0)
    {
        if (count != 2)
            return false;
        // Any word other than true or 1 becomes false here, so DEFAULT(yes) is accepted and sets
        // false.
        mbDefault = _isTrue(tokens[1]);
        return true;
    }
    // A bare word must be one of the four known ones, so "yes" alone is refused and the default
    // stays as it was.
    if (count != 1 || (!_isTrue(tokens[0]) && !_isFalse(tokens[0])))
        return false;
    mbDefault = _isTrue(tokens[0]);
    return true;
}

bool BoolPropertyDescriptor::Read(SerialData* data)
{
    uint32_t value = 0;
    // The base part comes first in the stream, and mbDefault changes only once both reads have
    // succeeded.
    if (!PropertyDescriptor::Read(data) || !PropertyStream::ReadU32(data, value))
        return false;
    mbDefault = value != 0;
    return true;
}

bool BoolPropertyDescriptor::Write(SerialData* data)
{
    return PropertyDescriptor::Write(data) && PropertyStream::WriteU32(data, mbDefault ? 1u : 0u);
}

} // namespace Qorv
