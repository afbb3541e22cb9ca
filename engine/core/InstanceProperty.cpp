/*
 * Moves object references between fields and serialized 64-bit ids. In data a reference is an id
 * and in memory a raw pointer, so Read hands the id and the field's address to
 * InstancePropertyLinker instead of storing a value itself. Copy and Equals work on the pointers
 * through the virtual GetValue and SetValue, while the local-storage variant keeps the id in muId.
 */
#include "engine/core/InstanceProperty.h"

#include "engine/core/InstancePropertyLinker.h"
#include "engine/core/PropertyStream.h"

#include <cstdio>

namespace Qorv {
namespace Game {

bool InstanceProperty::Equals(void* object, const void* otherObject, Property* otherProperty)
{
    // The type check must come before the cast, since a property of another type need not be an
    // InstanceProperty.
    if (!otherProperty || otherProperty->GetType() != GetType())
        return false;
    return GetValue(object) == static_cast<InstanceProperty*>(otherProperty)->GetValue(otherObject);
}

Property* InstanceProperty::Clone()
{
    InstanceProperty* clone = new InstanceProperty();
    if (clone)
        _copyBindingTo(clone);
    return clone;
}

void InstanceProperty::Copy(void* object, const void* sourceObject, Property* sourceProperty)
{
    if (sourceProperty && sourceProperty->GetType() == GetType())
        SetValue(object, static_cast<InstanceProperty*>(sourceProperty)->GetValue(sourceObject));
}

void InstanceProperty::SetValue(void* object, void* value)
{
    *static_cast<void**>(_fieldAddress(object)) = value;
}

void* InstanceProperty::GetValue(const void* object)
{
    return *static_cast<void* const*>(_fieldAddress(object));
}

bool InstanceProperty::Read(void* object, SerialData* data)
{
    uint64_t id = 0;
    if (!PropertyStream::ReadU64(data, id))
        return false;
    void** field = static_cast<void**>(_fieldAddress(object));
    // A refused registration is logged but Read still returns true: the id was consumed, so the
    // stream stands at the next value.
    if (!InstancePropertyLinker::RegisterForLink(object, id, field))
        std::fprintf(stderr, "InstanceProperty: reference \"%s\" to 0x%016llx cannot be linked\n", GetName(),
                     static_cast<unsigned long long>(id));
    return true;
}

bool InstanceProperty::Write(const void*, SerialData* data)
{
    return PropertyStream::WriteU64(data, 0);
}

Property* InstancePropertyLocalStorage::Clone()
{
    InstancePropertyLocalStorage* clone = new InstancePropertyLocalStorage();
    if (clone) {
        _copyBindingTo(clone);
        // muId is not part of the binding; without this line the clone would start with id 0.
        clone->muId = muId;
    }
    return clone;
}

bool InstancePropertyLocalStorage::Read(void*, SerialData* data)
{
    muId = 0;
    return PropertyStream::ReadU64(data, muId);
}

bool InstancePropertyLocalStorage::Write(const void*, SerialData* data)
{
    return PropertyStream::WriteU64(data, muId);
}

} // namespace Game
} // namespace Qorv
