/*
 * Holds a default text and a maximum length, and carries both through init strings, serialized
 * data and clones. The text buffer belongs to this object and is replaced only through
 * _setDefault, which stores an empty text as null, so a null mpDefault means "no default"
 * throughout.
 */
#include "engine/core/property/types/StringPropertyDescriptor.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/property/PropertyMemory.h"
#include "engine/core/property/types/StringPropertyLocalStorage.h"

namespace Qorv {

StringPropertyDescriptor::~StringPropertyDescriptor()
{
    _setDefault(nullptr);
}

uint32_t StringPropertyDescriptor::GetType() const
{
    return StringProperty::kTypeId;
}

bool StringPropertyDescriptor::_setDefault(const char* text)
{
    // The old buffer is freed before the new text is read, so text must not point into mpDefault.
    PropertyMemory::Free(mpDefault);
    mpDefault = nullptr;
    if (!text || !text[0])
        return true;
    size_t length = std::strlen(text);
    mpDefault = static_cast<char*>(PropertyMemory::Allocate(length + 1));
    if (!mpDefault)
        return false;
    std::memcpy(mpDefault, text, length + 1);
    return true;
}

PropertyDescriptor* StringPropertyDescriptor::Clone()
{
    StringPropertyDescriptor* clone = new StringPropertyDescriptor();
    if (!clone)
        return nullptr;
    _copyBaseTo(clone);
    clone->muMaxLength = muMaxLength;
    // A null default copies successfully, so false here means the allocation failed, and the
    // half-made clone is dropped.
    if (!clone->_setDefault(mpDefault))
    {
        delete clone;
        return nullptr;
    }
    return clone;
}

Property* StringPropertyDescriptor::CreateProperty(bool localStorage)
{
    return _newProperty<StringProperty, StringPropertyLocalStorage>(localStorage, mpDefault);
}

bool StringPropertyDescriptor::ProcessInitString(const char* text)
{
    return _applyInitString<kMaxTokens>(text, false, false, [this](char** tokens, int count) {
        if (count != 3 || std::strcmp(tokens[0], "DEFINESTRING") != 0)
            return false;
        int maxLength = std::atoi(tokens[1]);
        // The length leaves out the terminator: DEFINESTRING(5, hello) passes, a sixth letter
        // fails. _setDefault stands last so that a rejected text leaves the old default in place.
        if (maxLength <= 0 || std::strlen(tokens[2]) > static_cast<size_t>(maxLength) || !_setDefault(tokens[2]))
            return false;
        muMaxLength = static_cast<unsigned int>(maxLength);
        return true;
    });
}

bool StringPropertyDescriptor::Read(SerialData* data)
{
    uint32_t maxLength = 0;
    if (!PropertyDescriptor::Read(data) || !PropertyStream::ReadU32(data, maxLength))
        return false;
    muMaxLength = maxLength;
    // The text has the same form as a string value.
    StringPropertyLocalStorage text;
    bool complete = text.Read(nullptr, data);
    // _setDefault runs first, so the part of a cut-short text that did arrive still becomes the
    // default, although the result is false.
    return _setDefault(text.GetValue(nullptr)) && complete;
}

bool StringPropertyDescriptor::Write(SerialData* data)
{
    uint32_t length = mpDefault ? static_cast<uint32_t>(std::strlen(mpDefault)) : 0;
    return PropertyDescriptor::Write(data) && PropertyStream::WriteU32(data, muMaxLength) &&
           PropertyStream::WriteU32(data, length) && PropertyStream::WriteBytes(data, mpDefault, length);
}

} // namespace Qorv
