/*
 * Gives the property system access to texture pointers and handles their reference counts. A value
 * lives either in the bound object's field or, with local storage, in the property itself; the
 * shared code goes through the virtual GetValue and SetValue, so both kinds can be compared and
 * copied with each other. Reading and writing deal only with the texture index, and the pointer
 * changes only when SetValue is called.
 */
#include "engine/gfx/texture/TextureProperty.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/texture/Texture.h"

#include <cstring>

namespace Qorv {

void* TextureProperty::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &GfxOsMemTokenDefault, 16);
}

void TextureProperty::operator delete(void* block)
{
    Memory::Free(block);
}

// Compares the texture pointers and ignores the indices, so two properties read with different
// indices are equal while both still hold null.
bool TextureProperty::Equals(void* object, const void* otherObject, Property* otherProperty)
{
    return otherProperty && otherProperty->GetType() == kTypeId &&
           static_cast<TextureProperty*>(otherProperty)->GetValue(otherObject) == GetValue(object);
}

// Copies the binding and the index but takes no texture reference, since the texture belongs to
// the object's field and not to the property.
Property* TextureProperty::Clone()
{
    TextureProperty* clone = new TextureProperty();
    if (clone)
    {
        _copyBindingTo(clone);
        clone->muTextureIndex = muTextureIndex;
    }
    return clone;
}

// A source of another type leaves everything unchanged; the type check is what makes the downcast
// valid.
void TextureProperty::Copy(void* object, const void* sourceObject, Property* sourceProperty)
{
    if (!sourceProperty || sourceProperty->GetType() != kTypeId)
        return;
    auto* source = static_cast<TextureProperty*>(sourceProperty);
    muTextureIndex = source->muTextureIndex;
    SetValue(object, source->GetValue(sourceObject));
}

// The index is replaced even when the read fails, so the result must be checked before the index
// is used.
bool TextureProperty::Read(void*, SerialData* data)
{
    uint32_t index = 0;
    const bool complete = PropertyStream::ReadU32(data, index);
    muTextureIndex = index;
    return complete;
}

bool TextureProperty::Write(const void*, SerialData* data)
{
    return PropertyStream::WriteU32(data, muTextureIndex);
}

void TextureProperty::SetTextureIndex(void*, uint32_t index)
{
    muTextureIndex = index;
}

uint32_t TextureProperty::GetTextureIndex(const void*) const
{
    return muTextureIndex;
}

// The field must hold null or a referenced texture beforehand, as its old content is released.
// Setting the same texture again with a count of 1 goes to 2 and back to 1; releasing first would
// reach 0 and delete it.
void TextureProperty::SetValue(void* object, Texture* texture)
{
    Texture** field = static_cast<Texture**>(_fieldAddress(object));
    if (texture)
        texture->AddRef();
    if (*field)
        (*field)->RemoveRef();
    *field = texture;
}

Texture* TextureProperty::GetValue(const void* object) const
{
    return *static_cast<Texture* const*>(_fieldAddress(object));
}

// Here the property itself owns the reference. TextureProperty declares no such destructor, so a
// reference in an object's field has to be dropped through SetValue.
TexturePropertyLocalStorage::~TexturePropertyLocalStorage()
{
    if (mpTexture)
        mpTexture->RemoveRef();
}

// Unlike the base version, the clone must also take the texture, through SetValue so that it gets
// its own reference. The object argument is ignored there, hence the null.
Property* TexturePropertyLocalStorage::Clone()
{
    TexturePropertyLocalStorage* clone = new TexturePropertyLocalStorage();
    if (clone)
    {
        _copyBindingTo(clone);
        clone->muTextureIndex = muTextureIndex;
        clone->SetValue(nullptr, mpTexture);
    }
    return clone;
}

void TexturePropertyLocalStorage::SetValue(void*, Texture* texture)
{
    if (texture)
        texture->AddRef();
    if (mpTexture)
        mpTexture->RemoveRef();
    mpTexture = texture;
}

Texture* TexturePropertyLocalStorage::GetValue(const void*) const
{
    return mpTexture;
}

PropertyDescriptor* TexturePropertyDescriptor::Clone()
{
    TexturePropertyDescriptor* clone = new TexturePropertyDescriptor();
    if (clone)
    {
        _copyBaseTo(clone);
        clone->muFlag = muFlag;
    }
    return clone;
}

// The new property gets only its name here; it is not yet bound to a field.
Property* TexturePropertyDescriptor::CreateProperty(bool localStorage)
{
    TextureProperty* property = localStorage ? new TexturePropertyLocalStorage() : new TextureProperty();
    if (property)
        property->SetName(GetName());
    return property;
}

// The flag follows the base descriptor's data, in the order Write uses. Any nonzero value becomes
// 1, so 7 is read as 1 and written back as 1; a failed read keeps the old flag.
bool TexturePropertyDescriptor::Read(SerialData* data)
{
    uint32_t flag = 0;
    if (!PropertyDescriptor::Read(data) || !PropertyStream::ReadU32(data, flag))
        return false;
    muFlag = flag != 0 ? 1 : 0;
    return true;
}

bool TexturePropertyDescriptor::Write(SerialData* data)
{
    return PropertyDescriptor::Write(data) && PropertyStream::WriteU32(data, muFlag);
}

} // namespace Qorv
