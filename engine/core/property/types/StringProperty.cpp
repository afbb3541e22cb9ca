/*
 * Keeps text in a fixed-size array inside the object and moves it to and from length-prefixed data
 * and plain strings. The capacity bounds what reading and SetValue store. For a field bound by
 * address, the property also owns a heap copy of the text found there, which can be put back
 * later; cloning copies it.
 */
#include "engine/core/property/types/StringProperty.h"

#include <cstring>

#include "engine/core/property/PropertyMemory.h"
#include "engine/core/property/PropertyStream.h"

namespace Qorv {

StringProperty::~StringProperty()
{
    PropertyMemory::Free(mpBoundDefault);
}

void StringProperty::SetCapacity(unsigned int capacity)
{
    // The default noted earlier was measured with the old capacity, so an address-bound field is
    // noted again.
    muCapacity = capacity;
    if (IsAddressMode())
        _noteBoundDefault();
}

// The clone gets its own copy of the default, since each property frees its own. If that
// allocation fails, the clone is left without one.
void StringProperty::_copyCapacityTo(StringProperty* clone) const
{
    clone->muCapacity = muCapacity;
    if (!mpBoundDefault)
        return;
    const size_t size = std::strlen(mpBoundDefault) + 1;
    if (char* text = static_cast<char*>(PropertyMemory::Reallocate(clone->mpBoundDefault, size)))
    {
        std::memcpy(text, mpBoundDefault, size);
        clone->mpBoundDefault = text;
    }
}

void StringProperty::_noteBoundDefault()
{
    const char* field = static_cast<const char*>(GetAddress());
    if (!field || muCapacity == 0)
        return;
    // Stops at capacity - 1 characters, so a field without a terminator is not read past its end,
    // and the noted text still fits when it is restored.
    const size_t length = ::strnlen(field, muCapacity - 1);
    char* text = static_cast<char*>(PropertyMemory::Reallocate(mpBoundDefault, length + 1));
    if (!text)
        return;
    std::memcpy(text, field, length);
    text[length] = '\0';
    mpBoundDefault = text;
}

void StringProperty::_restoreBoundDefault() const
{
    char* field = static_cast<char*>(GetAddress());
    if (field && mpBoundDefault && muCapacity > 0)
        std::memcpy(field, mpBoundDefault, std::strlen(mpBoundDefault) + 1);
}

bool StringProperty::Equals(void* object, const void* otherObject, Property* otherProperty)
{
    if (!otherProperty || otherProperty->GetType() != GetType())
        return false;
    const char* mine = GetValue(object);
    const char* theirs = static_cast<StringProperty*>(otherProperty)->GetValue(otherObject);
    // A missing text equals only another missing text, not an empty one.
    if (!mine || !theirs)
        return !mine && !theirs;
    return std::strcmp(mine, theirs) == 0;
}

Property* StringProperty::Clone()
{
    StringProperty* clone = new StringProperty();
    if (clone)
    {
        _copyBindingTo(clone);
        _copyCapacityTo(clone);
    }
    return clone;
}

void StringProperty::Copy(void* object, const void* sourceObject, Property* sourceProperty)
{
    // A source of another type is ignored. A longer source text is cut to this property's
    // capacity, not the source's.
    if (sourceProperty && sourceProperty->GetType() == GetType())
        SetValue(object, static_cast<StringProperty*>(sourceProperty)->GetValue(sourceObject));
}

bool StringProperty::Read(void* object, SerialData* data)
{
    uint32_t length = 0;
    bool complete = PropertyStream::ReadU32(data, length);
    char* field = static_cast<char*>(_fieldAddress(object));
    if (!complete)
        length = 0;
    // ReadText comes first in the condition so that it runs even when the length could not be
    // read, then with a length of 0.
    return PropertyStream::ReadText(data, length, field, muCapacity) && complete;
}

bool StringProperty::Write(const void* object, SerialData* data)
{
    const char* text = GetValue(object);
    uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    return PropertyStream::WriteU32(data, length) && PropertyStream::WriteBytes(data, text, length);
}

bool StringProperty::FromString(void* object, const char* text)
{
    SetValue(object, text);
    return true;
}

bool StringProperty::ToString(const void* object, char* buffer, unsigned int size)
{
    if (!buffer)
        return false;
    const char* text = GetValue(object);
    if (!text)
        text = "";
    size_t length = std::strlen(text);
    // The terminator counts: "abc" needs a size of 4. Text that does not fit is refused whole, not
    // cut.
    if (length + 1 > size)
        return false;
    std::memcpy(buffer, text, length + 1);
    return true;
}

void StringProperty::SetValue(void* object, const char* text)
{
    if (muCapacity == 0)
        return;
    char* field = static_cast<char*>(_fieldAddress(object));
    // With a capacity of 32, a text of 40 characters keeps 31 and the terminator lands at index
    // 31, the last byte of the field.
    size_t length = text ? strnlen(text, muCapacity - 1) : 0;
    std::memcpy(field, text ? text : "", length);
    field[length] = '\0';
}

const char* StringProperty::GetValue(const void* object)
{
    return static_cast<const char*>(_fieldAddress(object));
}

} // namespace Qorv
