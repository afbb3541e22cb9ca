#include "engine/core/property/PropertyListSerialize.h"

#include <cinttypes>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyStream.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// The property that receives an item, or null when its value is to be dropped.
Property* _target(void* object, PropertyList* list, const char* name, uint32_t type)
{
    Property* property = list ? list->FindProperty(name) : nullptr;
    if (!property || property->GetType() != type)
        return nullptr;
    if (!object && !property->IsAddressMode())
        return nullptr;
    return property;
}

// Drops a value that nothing receives, by its type's encoding.
bool _consume(SerialData* data, const char* name, uint32_t type)
{
    PropertyFactory::ESkipResult result = PropertyFactory::SkipValue(type, data);
    if (result == PropertyFactory::kUnknownType)
    {
        Log::Error("PropertyListSerialize", "item \"%s\" has unknown type id %" PRIu32, name, type);
        return false;
    }
    if (result == PropertyFactory::kNoMemory)
    {
        Log::Error("PropertyListSerialize", "no memory to skip item \"%s\" (%s)", name,
                   PropertyFactory::GetTypeName(type));
        return false;
    }
    return result == PropertyFactory::kSkipped;
}

} // namespace

bool PropertyListSerialize::Read(void* object, PropertyList* list, SerialData* data)
{
    uint32_t count = 0;
    if (!PropertyStream::ReadU32(data, count))
    {
        Log::Error("PropertyListSerialize", "item count missing");
        return false;
    }
    for (uint32_t item = 0; item < count; ++item)
    {
        char name[PropertyStream::kNameFieldSize];
        uint32_t type = 0;
        if (!PropertyStream::ReadName(data, name) || !PropertyStream::ReadU32(data, type))
        {
            Log::Error("PropertyListSerialize", "item %" PRIu32 " of %" PRIu32 " cut short", item, count);
            return false;
        }
        Property* property = _target(object, list, name, type);
        bool complete = property ? property->Read(object, data) : _consume(data, name, type);
        if (!complete)
        {
            Log::Error("PropertyListSerialize", "value of \"%s\" cut short", name);
            return false;
        }
    }
    return true;
}

} // namespace Qorv
