/*
 * Handles references to other objects, which are not resolved while reading: Read and
 * _restoreBoundDefault hand the field's address to InstancePropertyLinker together with an id or a
 * default pointer. The SetObjectClass functions look up properties by name in a list and set the
 * class that Read later passes along with the id.
 */
#include "engine/core/property/types/InstanceProperty.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "platform/Log.h"

namespace Qorv {
namespace Game {

Property* InstanceProperty::Clone()
{
    InstanceProperty* clone = new InstanceProperty();
    if (clone)
    {
        _copyBindingTo(clone);
        _copyBoundDefaultTo(*clone);
        // Without this the copy would register its references without the expected class.
        clone->mpObjectClass = mpObjectClass;
    }
    return clone;
}

void InstanceProperty::_restoreBoundDefault(void* object) const
{
    ReferenceProperty::_restoreBoundDefault(object);
    // The field is read after the base call, so the pointer registered as the default is the one
    // the base left there. A null object registers nothing.
    void** field = static_cast<void**>(GetAddress());
    if (object && !InstancePropertyLinker::RegisterDefault(object, field, *field, GetName()))
        Log::Warning("InstanceProperty", "reference \"%s\" cannot be put back to its default", GetName());
}

namespace {

InstanceProperty* findInstance(PropertyList& list, const char* property)
{
    Property* found = list.FindProperty(property);
    // The type id is compared before the cast, so a property of another type counts as not found.
    return found && found->GetType() == InstanceProperty::kTypeId ? static_cast<InstanceProperty*>(found) : nullptr;
}

} // namespace

bool InstanceProperty::SetObjectClass(PropertyList& list, const char* property, const char* className)
{
    // A misnamed row would leave the reference taking any class, unseen.
    InstanceProperty* instance = findInstance(list, property);
    if (!instance)
    {
        Log::Warning("InstanceProperty", "no instance property \"%s\" to take a %s", property, className);
        return false;
    }
    instance->SetObjectClass(className);
    return true;
}

bool InstanceProperty::SetObjectClasses(PropertyList& list, const char* listName, const SObjectClass* rows,
                                        unsigned int count)
{
    bool all = true;
    // A row that matches nothing is logged and the rest are still applied; null rows or a count of
    // 0 returns true.
    for (unsigned int i = 0; rows && i < count; ++i)
        if (InstanceProperty* instance = findInstance(list, rows[i].mpProperty))
            instance->SetObjectClass(rows[i].mpClass);
        else
        {
            Log::Warning("InstanceProperty", "%s has no instance property \"%s\" to take a %s", listName,
                         rows[i].mpProperty, rows[i].mpClass);
            all = false;
        }
    return all;
}

bool InstanceProperty::Read(void* object, SerialData* data)
{
    uint64_t id = 0;
    if (!PropertyStream::ReadU64(data, id))
        return false;
    void** field = static_cast<void**>(_fieldAddress(object));
    // A failed registration only warns: the id has been consumed, so the stream is still in step
    // and the record can go on.
    if (!InstancePropertyLinker::RegisterForLink(object, id, field, GetName(), mpObjectClass))
        Log::Warning("InstanceProperty", "reference \"%s\" to 0x%016llx cannot be linked", GetName(),
                     static_cast<unsigned long long>(id));
    return true;
}

bool InstanceProperty::Write(const void*, SerialData* data)
{
    // The object is not consulted; an id of 0 is written, which keeps the 8 bytes that Read takes.
    return PropertyStream::WriteU64(data, 0);
}

} // namespace Game
} // namespace Qorv
