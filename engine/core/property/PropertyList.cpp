/*
 * Builds and searches the property list of one class. The AddNew methods funnel into _addNew,
 * which creates, names, binds and appends a property, and then add what their type needs, such as
 * admitted values, an asset type or a capacity. Lookups remember the last property found and the
 * hashes of names known to be absent; adding a property or clearing the list has to keep both in
 * step with its contents. Iteration uses a separate cursor.
 */
#include "engine/core/property/PropertyList.h"

#include "engine/core/containers/ListNode.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/StringProperty.h"

namespace Qorv {

PropertyList::~PropertyList()
{
    Clear();
}

bool PropertyList::AddProperty(Property* property)
{
    if (!property || FindProperty(property->GetName()))
        return false;
    mList.PushBack(&property->GetListNode());
    // The duplicate check above has usually just recorded this very name as absent. Without
    // emptying the cache, later lookups would report the new property missing.
    muAbsentCount = muAbsentNext = 0;
    return true;
}

// Shared by all AddNew methods. A null address means offset mode. The property is named before it
// is appended because the duplicate check compares names, and one that is turned away is destroyed
// here since the list never took ownership.
Property* PropertyList::_addNew(uint32_t type, const char* name, unsigned int offset, void* address, bool* created)
{
    Property* property = PropertyFactory::CreateProperty(type, false);
    // Set before the name check, so a caller that gets null back can tell a duplicate name (true)
    // from a type that could not be created (false).
    if (created)
        *created = property != nullptr;
    if (!property)
    {
        mbAllAdded = false;
        return nullptr;
    }
    property->SetName(name);
    if (address)
        property->SetAddress(address);
    else
        property->SetOffset(offset);
    if (!AddProperty(property))
    {
        PropertyFactory::DestroyProperty(property);
        mbAllAdded = false;
        return nullptr;
    }
    return property;
}

Property* PropertyList::AddNewProperty(uint32_t type, const char* name, unsigned int offset, bool* created)
{
    return _addNew(type, name, offset, nullptr, created);
}

// A null table adds nothing and returns true. Rows after a refused one are still added, so one bad
// row does not cost the class its other fields.
bool PropertyList::AddNewProperties(const SField* fields, unsigned int count)
{
    bool all = true;
    for (unsigned int i = 0; fields && i < count; ++i)
    {
        const SField& field = fields[i];
        Property* property =
            field.muType == Game::AssetProperty::kTypeId && field.mpTakes
                ? AddNewAssetProperty(field.mpName, static_cast<unsigned int>(field.muOffset), field.mpTakes)
                : AddNewProperty(field.muType, field.mpName, static_cast<unsigned int>(field.muOffset));
        // Values take precedence over mpTakes: a row that declares values never reaches the
        // instance branch. Rows use the default refusal, so a refused value keeps the field's
        // default.
        if (!property)
            all = false;
        else if (field.mValues.Declared())
            property->SetValues(field.mValues);
        else if (auto* instance = field.mpTakes ? dynamic_cast<Game::InstanceProperty*>(property) : nullptr)
            instance->SetObjectClass(field.mpTakes);
    }
    return all;
}

Property* PropertyList::AddNewAssetProperty(const char* name, unsigned int offset, const char* assetType)
{
    Property* property = _addNew(Game::AssetProperty::kTypeId, name, offset, nullptr, nullptr);
    // dynamic_cast of null gives null, so a failed creation needs no separate test and is simply
    // returned.
    if (auto* asset = dynamic_cast<Game::AssetProperty*>(property))
        asset->SetAssetType(assetType);
    return property;
}

Property* PropertyList::AddNewAssetPropertyAt(const char* name, void* address, const char* assetType)
{
    Property* property = _addNew(Game::AssetProperty::kTypeId, name, 0, address, nullptr);
    if (auto* asset = dynamic_cast<Game::AssetProperty*>(property))
        asset->SetAssetType(assetType);
    return property;
}

// The record at address must outlive the list and already hold its defaults, because binding is
// the moment typed properties note them.
Property* PropertyList::AddNewPropertyAt(uint32_t type, const char* name, void* address, bool* created)
{
    return _addNew(type, name, 0, address, created);
}

Property* PropertyList::AddNewEnumProperty(const char* name, unsigned int offset, const PropertyValues& values,
                                           Property::ERefusal refusal)
{
    // Values are set after the property has joined the list. That is harmless to lookups, which
    // use only the name.
    Property* property = _addNew(kPropertyTypeEnum, name, offset, nullptr, nullptr);
    if (property)
        property->SetValues(values, refusal);
    return property;
}

Property* PropertyList::AddNewEnumPropertyAt(const char* name, void* address, const PropertyValues& values,
                                             Property::ERefusal refusal)
{
    Property* property = _addNew(kPropertyTypeEnum, name, 0, address, nullptr);
    if (property)
        property->SetValues(values, refusal);
    return property;
}

StringProperty* PropertyList::AddNewStringPropertyAt(const char* name, void* address, unsigned int capacity)
{
    // The static_cast relies on the factory's entry for this type id creating StringProperty
    // objects. Null passes through it unchanged.
    auto* property = static_cast<StringProperty*>(_addNew(StringProperty::kTypeId, name, 0, address, nullptr));
    if (property)
        property->SetCapacity(capacity);
    return property;
}

bool PropertyList::SetRange(const char* name, double min, double max, Property::ERefusal refusal)
{
    Property* property = FindProperty(name);
    if (!property)
        return false;
    property->SetRange(min, max, refusal);
    return true;
}

// The result tells only whether the name was found: undeclared values set nothing and still return
// true.
bool PropertyList::SetValues(const char* name, const PropertyValues& values, Property::ERefusal refusal)
{
    Property* property = FindProperty(name);
    if (!property)
        return false;
    property->SetValues(values, refusal);
    return true;
}

Property* PropertyList::FindProperty(const char* name) const
{
    return name ? FindProperty(name, PropertyStream::NameLength(name)) : nullptr;
}

// Tries the neighbour of the last hit, then the absent hashes, then a walk from the head. In a
// list A, B, C with B found last, asking for C needs one comparison, while asking for A hashes the
// name and walks. After a hit on the tail there is no neighbour, so the next lookup takes the long
// way.
Property* PropertyList::FindProperty(const char* name, unsigned int length) const
{
    if (!name)
        return nullptr;
    // Items usually come in the list's own order: the one after the last
    // found is compared by length and text alone, which costs less than
    // hashing the name.
    ListNode* node = mpLastFound ? mpLastFound->GetNext() : nullptr;
    const Property* next = node ? static_cast<const Property*>(node->GetData()) : nullptr;
    if (!next || next->GetNameLength() != length || !PropertyStream::NamesEqual(next->GetName(), name, length))
    {
        const uint32_t hash = PropertyStream::NameHash(name, length);
        // A hash is recorded only when no listed property has it, so a match proves the name
        // absent without comparing text.
        for (unsigned int i = 0; i < muAbsentCount; ++i)
            if (maAbsentHashes[i] == hash)
                return nullptr;
        bool hashHeld = false;
        for (node = mList.GetHead(); node; node = node->GetNext())
        {
            const Property* property = static_cast<const Property*>(node->GetData());
            if (property->GetNameHash() != hash)
                continue;
            // Another name can share the hash. Recording it as absent would then hide the listed
            // property that owns it, so such a miss is not cached.
            hashHeld = true;
            if (property->GetNameLength() == length && PropertyStream::NamesEqual(property->GetName(), name, length))
                break;
        }
        if (!node && !hashHeld)
        {
            if (muAbsentCount < kAbsentHashes)
                maAbsentHashes[muAbsentCount++] = hash;
            else
            {
                // The cache is full, so slots are reused in turn: the ninth hash overwrites slot
                // 0, the tenth slot 1, and after slot 7 it starts again at 0.
                maAbsentHashes[muAbsentNext] = hash;
                muAbsentNext = static_cast<uint8_t>((muAbsentNext + 1) % kAbsentHashes);
            }
        }
    }
    if (!node)
        return nullptr;
    // Even a const lookup writes here and to the absent hashes, so two threads must not search the
    // same list at once. A miss leaves the last hit in place.
    mpLastFound = node;
    return static_cast<Property*>(node->GetData());
}

// Each list has one cursor, so starting a second iteration inside a running one moves the outer
// one as well.
Property* PropertyList::GetFirstProperty()
{
    mpCursor = mList.GetHead();
    return mpCursor ? static_cast<Property*>(mpCursor->GetData()) : nullptr;
}

Property* PropertyList::GetNextProperty()
{
    // Once past the end the cursor stays null, and further calls keep returning null until
    // GetFirstProperty restarts it.
    if (mpCursor)
        mpCursor = mpCursor->GetNext();
    return mpCursor ? static_cast<Property*>(mpCursor->GetData()) : nullptr;
}

void PropertyList::Clear()
{
    // The cursor and last hit point at nodes inside the properties, so both are dropped before
    // those are destroyed. Resetting the flag and cache lets the list be filled again.
    mpCursor = nullptr;
    mpLastFound = nullptr;
    muAbsentCount = muAbsentNext = 0;
    mbAllAdded = true;
    // Each node is part of its property, so it is taken off the list before the destroy call frees
    // both.
    while (ListNode* node = mList.PopBack())
        PropertyFactory::DestroyProperty(static_cast<Property*>(node->GetData()));
}

} // namespace Qorv
