/*
 * Connects RGBA colours to the property system: comparing, copying, binary data and text. The base
 * class works on a field inside the object, while the local-storage variant keeps the colour in
 * the property itself. Reading, copying and parsing go through the virtual SetValue and GetValue,
 * so the variant overrides only those two and Clone. The descriptor holds the default colour and
 * hands it to the properties it creates.
 */
#include "engine/gfx/device/ColorProperty.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/property/PropertyStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Qorv {

bool ColorProperty::Equals(void* object, const void* otherObject, Property* otherProperty)
{
    // The type is checked before the cast. Both storage kinds report the same type id, so a bound
    // field can be compared with a locally stored colour.
    return otherProperty && otherProperty->GetType() == kTypeId &&
           *static_cast<ColorProperty*>(otherProperty)->GetValue(otherObject) == *GetValue(object);
}

Property* ColorProperty::Clone()
{
    ColorProperty* clone = new ColorProperty();
    if (clone)
        _copyBindingTo(clone);
    return clone;
}

void ColorProperty::Copy(void* object, const void* sourceObject, Property* sourceProperty)
{
    if (sourceProperty && sourceProperty->GetType() == kTypeId)
        SetValue(object, *static_cast<ColorProperty*>(sourceProperty)->GetValue(sourceObject));
}

bool ColorProperty::Read(void* object, SerialData* data)
{
    // The value is set even when reading fails: without data the colour becomes opaque white, and
    // the result is false.
    uint8_t bytes[4] = {255, 255, 255, 255};
    // Channels are single bytes: no byte-order reversal.
    const bool complete = data && data->ReadBytes(bytes, 4);
    SetValue(object, Color(bytes[0], bytes[1], bytes[2], bytes[3]));
    return complete;
}

bool ColorProperty::Write(const void* object, SerialData* data)
{
    // Color is four single-byte members in the order r, g, b, a, so its memory is already the data
    // form.
    return PropertyStream::WriteBytes(data, GetValue(object), 4);
}

bool ColorProperty::FromString(void* object, const char* text)
{
    int v[4];
    // Text after the fourth number is ignored. Larger numbers wrap in the casts below, so 300 is
    // stored as 44.
    if (!text || std::sscanf(text, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) != 4)
        return false;
    SetValue(object, Color(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
                           static_cast<uint8_t>(v[3])));
    return true;
}

bool ColorProperty::ToString(const void* object, char* buffer, unsigned int size)
{
    if (!buffer || size < 6)
        return false;
    const Color* c = GetValue(object);
    // The longest text, "255 255 255 255", has 15 characters and needs a size of 17 to come out
    // whole.
    std::snprintf(buffer, size - 1, "%d %d %d %d", c->r, c->g, c->b, c->a);
    buffer[size - 1] = '\0';
    return true;
}

void ColorProperty::SetValue(void* object, const Color& value)
{
    std::memcpy(_fieldAddress(object), &value, 4);
}

const Color* ColorProperty::GetValue(const void* object) const
{
    // Points at the field itself and not at a copy, so a later SetValue shows through it.
    return static_cast<const Color*>(_fieldAddress(object));
}

Property* ColorPropertyLocalStorage::Clone()
{
    ColorPropertyLocalStorage* clone = new ColorPropertyLocalStorage();
    if (clone)
    {
        _copyBindingTo(clone);
        // The binding alone does not carry the colour, which lives in this property.
        clone->mValue = mValue;
    }
    return clone;
}

// The object is ignored, so the value is the same whichever object is passed.
void ColorPropertyLocalStorage::SetValue(void*, const Color& value)
{
    mValue = value;
}

const Color* ColorPropertyLocalStorage::GetValue(const void*) const
{
    return &mValue;
}

PropertyDescriptor* ColorPropertyDescriptor::Clone()
{
    ColorPropertyDescriptor* clone = new ColorPropertyDescriptor();
    if (clone)
    {
        _copyBaseTo(clone);
        clone->mDefault = mDefault;
    }
    return clone;
}

Property* ColorPropertyDescriptor::CreateProperty(bool localStorage)
{
    return _newProperty<ColorProperty, ColorPropertyLocalStorage>(localStorage, mDefault);
}

bool ColorPropertyDescriptor::ProcessInitString(const char* text)
{
    if (text && text[0] == '\0')
    {
        // Transparent black, unlike the opaque black a new descriptor starts with.
        mDefault = Color(0, 0, 0, 0);
        return true;
    }
    return _applyInitString<8>(text, false, false, [this](char** tokens, int count) {
        // "RGBA 255 128 0 255" splits into five tokens and passes. The count is tested first so
        // that tokens[0] is not read when there is none.
        if (count < 1 || (std::strcmp(tokens[0], "RGBA") != 0 && std::strcmp(tokens[0], "COLOR") != 0) || count != 5)
            return false;
        uint8_t v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = static_cast<uint8_t>(std::atoi(tokens[i + 1]));
        mDefault = Color(v[0], v[1], v[2], v[3]);
        return true;
    });
}

bool ColorPropertyDescriptor::Read(SerialData* data)
{
    uint8_t bytes[4];
    // The base part comes first, matching the order in Write. On failure the old default stays,
    // unlike in ColorProperty::Read.
    if (!PropertyDescriptor::Read(data) || !data || !data->ReadBytes(bytes, 4))
        return false;
    mDefault = Color(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

bool ColorPropertyDescriptor::Write(SerialData* data)
{
    return PropertyDescriptor::Write(data) && PropertyStream::WriteBytes(data, &mDefault, 4);
}

} // namespace Qorv
