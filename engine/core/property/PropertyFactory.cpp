/*
 * Keeps a linked list of type entries and routes creation, destruction and skipping of values
 * through the functions registered for an id. Entries are appended at the tail and searched from
 * the head, which is why the earliest registration of an id wins. A type must be registered before
 * its properties can be created.
 */
#include "engine/core/property/PropertyFactory.h"

#include <cstring>
#include <new>

#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyDescriptor.h"
#include "engine/core/property/PropertyMemory.h"
#include "engine/core/system/Status.h"

namespace Qorv {

namespace {

// One registered type. The node is embedded and its data pointer leads back to the entry, so a
// single allocation covers both.
struct SEntry
{
    ListNode mNode;
    uint32_t muId;
    char macName[PropertyFactory::kTypeNameSize];
    PropertyFactory::CreatePropertyFn mpCreate;
    PropertyFactory::DestroyPropertyFn mpDestroy;
    PropertyFactory::CreateDescriptorFn mpCreateDescriptor;
    PropertyFactory::DestroyDescriptorFn mpDestroyDescriptor;
    PropertyFactory::SkipValueFn mpSkip;
};

// The entries live for the whole run, and class property lists destroy their
// properties through them from static destructors, so the list itself is never
// destroyed.
InlineList& _entries()
{
    alignas(InlineList) static unsigned char storage[sizeof(InlineList)];
    // Built on the first call, so the list exists whichever type registers first. Only the pointer
    // is a static object with an initialiser, so no destructor is queued for exit.
    static InlineList* list = new (storage) InlineList();
    return *list;
}

SEntry* _findEntry(uint32_t id)
{
    for (ListNode* node = _entries().GetHead(); node; node = node->GetNext())
    {
        SEntry* entry = static_cast<SEntry*>(node->GetData());
        if (entry->muId == id)
            return entry;
    }
    return nullptr;
}

} // namespace

void PropertyFactory::Init(Status* status)
{
    Status(Status::kSuccess, 0).CopyTo(status);
}

bool PropertyFactory::RegisterPropertyType(uint32_t id, const char* name, CreatePropertyFn create,
                                           DestroyPropertyFn destroy, CreateDescriptorFn createDescriptor,
                                           DestroyDescriptorFn destroyDescriptor, SkipValueFn skip)
{
    void* block = PropertyMemory::Allocate(sizeof(SEntry));
    if (!block)
        return false;
    SEntry* entry = new (block) SEntry();
    entry->mNode.SetData(entry);
    entry->muId = id;
    std::strncpy(entry->macName, name ? name : "", kTypeNameSize - 1);
    entry->macName[kTypeNameSize - 1] = '\0';
    entry->mpCreate = create;
    entry->mpDestroy = destroy;
    entry->mpCreateDescriptor = createDescriptor;
    entry->mpDestroyDescriptor = destroyDescriptor;
    entry->mpSkip = skip;
    _entries().PushBack(&entry->mNode);
    return true;
}

Property* PropertyFactory::CreateProperty(uint32_t id, bool localStorage)
{
    SEntry* entry = _findEntry(id);
    // An entry registered without a create function gives null, just like an unknown id.
    return entry && entry->mpCreate ? entry->mpCreate(localStorage) : nullptr;
}

PropertyFactory::ESkipResult PropertyFactory::SkipValue(uint32_t id, SerialData* data)
{
    SEntry* entry = _findEntry(id);
    if (!entry)
        return kUnknownType;
    // The skip function is preferred because it needs no scratch property and so cannot fail for
    // lack of memory.
    if (entry->mpSkip)
        return entry->mpSkip(data) ? kSkipped : kCutShort;
    // With neither function there is no way to tell how many bytes the value takes, so the type
    // counts as unknown.
    if (!entry->mpCreate)
        return kUnknownType;
    Property* scratch = entry->mpCreate(true);
    if (!scratch)
        return kNoMemory;
    // A null object is fine because a local-storage property keeps the value in itself. The
    // scratch property is destroyed whether or not the read was complete.
    bool complete = scratch->Read(nullptr, data);
    DestroyProperty(scratch);
    return complete ? kSkipped : kCutShort;
}

void PropertyFactory::DestroyProperty(Property* property)
{
    if (!property)
        return;
    // The type must be asked for before destruction. Create and destroy use the same lookup, so a
    // repeated id still pairs functions of one entry. An unregistered type, or one without a
    // destroy function, falls back to delete, which works through the virtual destructor and
    // returns the block to PropertyMemory.
    SEntry* entry = _findEntry(property->GetType());
    if (entry && entry->mpDestroy)
        entry->mpDestroy(property);
    else
        delete property;
}

PropertyDescriptor* PropertyFactory::CreateDescriptor(uint32_t id)
{
    SEntry* entry = _findEntry(id);
    return entry && entry->mpCreateDescriptor ? entry->mpCreateDescriptor() : nullptr;
}

void PropertyFactory::DestroyDescriptor(PropertyDescriptor* descriptor)
{
    if (!descriptor)
        return;
    // Follows the same path as DestroyProperty, with plain delete as the fallback.
    SEntry* entry = _findEntry(descriptor->GetType());
    if (entry && entry->mpDestroyDescriptor)
        entry->mpDestroyDescriptor(descriptor);
    else
        delete descriptor;
}

bool PropertyFactory::IsRegistered(uint32_t id)
{
    return _findEntry(id) != nullptr;
}

// The pointer leads into the entry itself, so it stays valid as long as the entry does.
const char* PropertyFactory::GetTypeName(uint32_t id)
{
    SEntry* entry = _findEntry(id);
    return entry ? entry->macName : nullptr;
}

} // namespace Qorv
