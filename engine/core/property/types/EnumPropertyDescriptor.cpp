/*
 * Owns a table of named integer values and the index of the default one, filled from an init
 * string, from the stream or by cloning. All three ways go through AllocateValues, which drops the
 * old table first, and the entries are written afterwards. A created property receives the value
 * found at the default index.
 */
#include "engine/core/property/types/EnumPropertyDescriptor.h"

#include <cstring>

#include "engine/core/property/PropertyMemory.h"
#include "engine/core/property/types/EnumProperty.h"

namespace Qorv {

namespace {

void _setName(EnumPropertyDescriptor::SValue& value, const char* name)
{
    // strncpy adds no terminator when the name fills the space, so the last byte is set by hand;
    // longer names are cut to 31 characters.
    std::strncpy(value.macName, name, sizeof(value.macName) - 1);
    value.macName[sizeof(value.macName) - 1] = '\0';
}

} // namespace

EnumPropertyDescriptor::~EnumPropertyDescriptor()
{
    FreeValues();
}

uint32_t EnumPropertyDescriptor::GetType() const
{
    return EnumProperty::kTypeId;
}

bool EnumPropertyDescriptor::AllocateValues(unsigned int count)
{
    FreeValues();
    // A count of 0 succeeds and leaves no table, so callers must not touch mpValues then.
    if (count == 0)
        return true;
    mpValues = static_cast<SValue*>(PropertyMemory::Allocate(sizeof(SValue) * count));
    if (!mpValues)
        return false;
    std::memset(mpValues, 0, sizeof(SValue) * count);
    // The count is set only once the table exists, which keeps GetValue from indexing a null
    // pointer.
    muCount = count;
    return true;
}

void EnumPropertyDescriptor::FreeValues()
{
    PropertyMemory::Free(mpValues);
    mpValues = nullptr;
    muCount = 0;
}

const EnumPropertyDescriptor::SValue* EnumPropertyDescriptor::GetValue(unsigned int index) const
{
    return index < muCount ? &mpValues[index] : nullptr;
}

int32_t EnumPropertyDescriptor::GetDefaultValue() const
{
    // An index outside the table, or an empty table, yields 0.
    const SValue* value = GetValue(muDefaultIndex);
    return value ? value->miValue : 0;
}

PropertyDescriptor* EnumPropertyDescriptor::Clone()
{
    EnumPropertyDescriptor* clone = new EnumPropertyDescriptor();
    if (!clone)
        return nullptr;
    _copyBaseTo(clone);
    if (!clone->AllocateValues(muCount))
    {
        delete clone;
        return nullptr;
    }
    // The entries hold their names inline, so a byte copy gives the clone a table of its own.
    if (muCount)
        std::memcpy(clone->mpValues, mpValues, sizeof(SValue) * muCount);
    clone->muDefaultIndex = muDefaultIndex;
    return clone;
}

Property* EnumPropertyDescriptor::CreateProperty(bool localStorage)
{
    return _newProperty<EnumProperty, EnumPropertyLocalStorage>(localStorage, GetDefaultValue());
}

bool EnumPropertyDescriptor::ProcessInitString(const char* text)
{
    // Always accepted: a string that cannot be split or stored changes nothing.
    _applyInitString<kMaxTokens>(text, true, false, [this](char** tokens, int count) {
        if (!AllocateValues(count))
            return false;
        // With "LOW|@MID|HIGH" the values are 0, 1 and 2 and the default index becomes 1, the '@'
        // being left out of the stored name. Without an '@' the first value is the default; with
        // several, the last one wins.
        muDefaultIndex = 0;
        for (int i = 0; i < count; ++i)
        {
            const char* name = tokens[i];
            if (name[0] == '@')
            {
                ++name;
                muDefaultIndex = i;
            }
            _setName(mpValues[i], name);
            mpValues[i].miValue = i;
        }
        return true;
    });
    return true;
}

bool EnumPropertyDescriptor::Read(SerialData* data)
{
    uint32_t count = 0;
    // The count is checked before the allocation, so a damaged number cannot ask for a huge table.
    if (!PropertyDescriptor::Read(data) || !PropertyStream::ReadU32(data, count) || count > kMaxTokens ||
        !AllocateValues(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        SValue& value = mpValues[i];
        if (!PropertyStream::ReadName(data, value.macName) || !PropertyStream::ReadS32(data, value.miValue))
            return false;
    }
    uint32_t defaultIndex = 0;
    if (!PropertyStream::ReadU32(data, defaultIndex))
        return false;
    // The index is kept as read, even past the end of the table; GetDefaultValue then gives 0.
    muDefaultIndex = defaultIndex;
    return true;
}

bool EnumPropertyDescriptor::Write(SerialData* data)
{
    // Read expects this layout: base part, count, a name and a value per entry, then the default
    // index.
    if (!PropertyDescriptor::Write(data) || !PropertyStream::WriteU32(data, muCount))
        return false;
    for (unsigned int i = 0; i < muCount; ++i)
    {
        const SValue& value = mpValues[i];
        if (!PropertyStream::WriteName(data, value.macName) || !PropertyStream::WriteS32(data, value.miValue))
            return false;
    }
    return PropertyStream::WriteU32(data, muDefaultIndex);
}

} // namespace Qorv
