/*
 * Applies serialised items to an object one at a time: name and type pick a property that reads
 * the value itself, or the value is skipped by its type's encoding. Either way the stream has to
 * end exactly past the value, because the next item's name follows directly. A skipped value is no
 * error, but a failed read or skip ends the whole list.
 */
#include "engine/core/property/PropertyListSerialize.h"

#include <cinttypes>
#include <cstdio>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// A type as level sources write it; a type of no core kind by its registered name, null when unknown.
const char* _typeWord(uint32_t type)
{
    switch (type)
    {
        case kPropertyTypeFloat:
            return "float";
        case kPropertyTypeInt:
            return "int";
        case kPropertyTypeBool:
            return "bool";
        case kPropertyTypeEnum:
            return "enum";
        case kPropertyTypeVector:
            return "vector";
        case kPropertyTypeMatrix:
            return "matrix";
        case kPropertyTypeString:
            return "string";
        case kPropertyTypeTexture:
            return "texture";
        case kPropertyTypeColor:
            return "color";
        case kPropertyTypeAsset:
            return "asset";
        case kPropertyTypeInstance:
            return "instance";
        default:
            return PropertyFactory::GetTypeName(type);
    }
}

// The property that receives an item, or null when its value is to be dropped.
Property* _target(void* object, PropertyList* list, const char (&name)[PropertyStream::kNameFieldSize], uint32_t type)
{
    Property* property = list ? list->FindProperty(name, PropertyStream::FieldNameLength(name)) : nullptr;
    if (!property)
        return nullptr;
    if (property->GetType() != type)
    {
        // Dropped like an unknown item, but said (a type no one knows fails the read below).
        const char* given = PropertyFactory::GetTypeName(type) ? _typeWord(type) : nullptr;
        const char* declared = _typeWord(property->GetType());
        if (given)
        {
            char value[64];
            std::snprintf(value, sizeof value, "a value of type %s", given);
            char why[64];
            std::snprintf(why, sizeof why, "where %s is declared", declared ? declared : "another type");
            property->Refuse(value, why, object);
        }
        return nullptr;
    }
    // An offset-bound property has nowhere to write without an object, so its value is dropped; an
    // address-mode one still receives its value.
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
        // Without the type the value's size is unknown, so the read has to stop. Read then adds
        // its own "cut short" line, as it does for each false from here.
        Log::Error("PropertyListSerialize", "item \"%s\" has unknown type id %" PRIu32, name, type);
        return false;
    }
    if (result == PropertyFactory::kNoMemory)
    {
        Log::Error("PropertyListSerialize", "no memory to skip item \"%s\" (%s)", name,
                   PropertyFactory::GetTypeName(type));
        return false;
    }
    // Other failures are not logged here, since Read reports them with the item's name.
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
    // Items take effect as they are read: if item 3 of 5 fails, items 0 to 2 keep their new
    // values. A count of 0 succeeds and touches nothing.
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
        // Exactly one of the two consumes the value. With a null list each item goes to _consume,
        // which walks the stream past the list.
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
