/*
 * Turns object records into live objects. ReadObject finds the record's class, sets the current
 * id, creates the object, sets its name, registers it and has _stuffObject fill it before the
 * post-stuff step runs. Two lookups serve this: classes sit in hash buckets that static ClassInfos
 * fill themselves, while list names go through a table built for one chunk, fronted by a few
 * recently found entries. The context, the table and the recent entries are file-wide state
 * without a lock, so records are read one at a time.
 */
#include "engine/core/property/PropertyObjectFactory.h"

#include <cinttypes>
#include <cstring>
#include <new>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/containers/HashTable.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// Constant-initialised, so ClassInfos from any translation unit find them ready.
PropertyObjectFactory::ClassInfo* spClassHead = nullptr;
constexpr uint32_t kClassBuckets = 256;
PropertyObjectFactory::ClassInfo* spaClassBuckets[kClassBuckets] = {};
PropertyObjectFactory::SContext sContext;

// List names (the registrants' own copies) to their registrants, for one instance chunk.
using ListTable = HashTable<const char*, PropertyListRegistrant*, 32>;
using ListTableAllocator = HashTableEntryAllocator<ListTable::Entry>;

struct SListTable
{
    explicit SListTable(Memory::Token* token) : mAllocator(token), mTable(&mAllocator) {}

    // Declared before the table, which is constructed with its address; members are destroyed in
    // reverse order, so the allocator also outlives the table.
    ListTableAllocator mAllocator;
    ListTable mTable;
};

Memory::Token sListTableToken(Memory::kTemporary, "PropListTable", Memory::kCategoryNone, Memory::kTokenFlagCPU);
SListTable* spListTable = nullptr;

// Objects name the same few lists record after record: the lists last found
// answer by length and text before the table hashes the name. Emptied with
// the table.
struct SRecentList
{
    PropertyListRegistrant* mpRegistrant;
    unsigned int muLength;
};
constexpr unsigned int kRecentLists = 4;
SRecentList saRecentLists[kRecentLists] = {};
unsigned int suRecentNext = 0;

// Must run whenever the table goes away, so that no entry found through an old table answers for a
// new one.
void ForgetRecentLists()
{
    for (SRecentList& recent : saRecentLists)
        recent = SRecentList{};
    suRecentNext = 0;
}

} // namespace

PropertyObjectFactory::ClassInfo::ClassInfo(const char* name, CreateFn create, PostStuffFn postStuff, AsOwnerFn asOwner)
    : mpName(name ? name : ""), mpCreate(create), mpPostStuff(postStuff), mpAsOwner(asOwner)
{
    PropertyObjectFactory::_RegisterClassInfo(this);
}

void PropertyObjectFactory::_RegisterClassInfo(ClassInfo* info)
{
    info->mpNext = spClassHead;
    spClassHead = info;
    info->muNameHash = PropertyStream::NameHash(info->mpName);
    // A reference to the bucket's head, so assigning it below relinks the chain. A hash of 300
    // lands in bucket 44 (300 - 256). Putting the new info in front keeps each bucket newest
    // first, which makes the newest class of a shared name win.
    ClassInfo*& bucket = spaClassBuckets[info->muNameHash % kClassBuckets];
    info->mpNextInBucket = bucket;
    bucket = info;
}

const PropertyObjectFactory::SContext& PropertyObjectFactory::GetCurrentContext()
{
    return sContext;
}

void PropertyObjectFactory::SetCurrentId(uint64_t id)
{
    sContext.muId = id;
    sContext.mbRefused = false;
}

void PropertyObjectFactory::RefuseCurrentObject()
{
    sContext.mbRefused = true;
}

void PropertyObjectFactory::SetCurrentName(const char* name)
{
    std::strncpy(sContext.macName, name ? name : "", sizeof(sContext.macName) - 1);
    sContext.macName[sizeof(sContext.macName) - 1] = '\0';
}

PropertyObjectFactory::ClassInfo* PropertyObjectFactory::GetClassInfoList()
{
    return spClassHead;
}

PropertyObjectFactory::ClassInfo* PropertyObjectFactory::FindClassInfo(const char* name)
{
    if (!name)
        return nullptr;
    uint32_t hash = PropertyStream::NameHash(name);
    for (ClassInfo* info = spaClassBuckets[hash % kClassBuckets]; info; info = info->mpNextInBucket)
    {
        // Different names can share a bucket or even a hash, so the text decides; comparing hashes
        // first avoids most string compares.
        if (info->muNameHash == hash && std::strncmp(info->mpName, name, PropertyList::kNameLength) == 0)
            return info;
    }
    return nullptr;
}

bool PropertyObjectFactory::BuildPropertyListTable()
{
    // A table left from an earlier chunk is released first, so building twice in a row does not
    // leak.
    FreePropertyListTable();
    void* block = Memory::Malloc(sizeof(SListTable), &sListTableToken, alignof(SListTable));
    if (!block)
    {
        Log::Error("PropertyObjectFactory", "no memory for the table of property lists");
        return false;
    }
    spListTable = new (block) SListTable(&sListTableToken);
    // Walking newest first without replacing: the newest registrant of a name wins.
    for (PropertyListRegistrant* registrant = PropertyListRegistrar::GetRegistrationList(); registrant;
         registrant = registrant->GetNextRegistrant())
    {
        PropertyListRegistrant* existing = nullptr;
        if (spListTable->mTable.Find(registrant->GetName(), existing))
            continue;
        // The key is the registrant's own name buffer, so registrants must stay alive as long as
        // the table does.
        if (!spListTable->mTable.Add(registrant->GetName(), registrant, false))
        {
            Log::Error("PropertyObjectFactory", "no memory to index list \"%s\"", registrant->GetName());
            // A partly filled table would report existing lists as unknown, so it is dropped
            // whole.
            FreePropertyListTable();
            return false;
        }
    }
    return true;
}

void PropertyObjectFactory::FreePropertyListTable()
{
    ForgetRecentLists();
    if (!spListTable)
        return;
    // The table was made by placement new in a block from Memory, so its destructor has to be
    // called by hand before the block is freed.
    spListTable->~SListTable();
    Memory::Free(spListTable);
    spListTable = nullptr;
}

PropertyListRegistrant* PropertyObjectFactory::_findRegistrant(const char* name)
{
    return name ? _findRegistrant(name, PropertyStream::NameLength(name)) : nullptr;
}

PropertyListRegistrant* PropertyObjectFactory::_findRegistrant(const char* name, unsigned int length)
{
    PropertyListRegistrant* registrant = nullptr;
    // Without a table nothing is found, not even through the recent entries.
    if (!spListTable || !name)
        return nullptr;
    // A registrant's name is whole in its 31 characters, so a name as long ends there too.
    if (name[length] == '\0')
        for (const SRecentList& recent : saRecentLists)
            if (recent.mpRegistrant && recent.muLength == length &&
                PropertyStream::NamesEqual(recent.mpRegistrant->GetName(), name, length))
                return recent.mpRegistrant;
    if (spListTable->mTable.Find(name, registrant) && registrant)
    {
        // Slots are reused in turn: with four of them, the fifth list found through the table
        // overwrites slot 0. A hit among the recent entries returns earlier and does not change
        // the order.
        saRecentLists[suRecentNext] = SRecentList{registrant, PropertyStream::NameLength(registrant->GetName())};
        suRecentNext = (suRecentNext + 1) % kRecentLists;
    }
    return registrant;
}

PropertyList* PropertyObjectFactory::FindPropertyList(const char* name)
{
    PropertyListRegistrant* registrant = _findRegistrant(name);
    return registrant ? registrant->GetList() : nullptr;
}

bool PropertyObjectFactory::ReadObject(SerialData& data)
{
    uint64_t id = 0;
    char className[PropertyStream::kNameFieldSize];
    char objectName[PropertyStream::kNameFieldSize];
    if (!PropertyStream::ReadU64(&data, id) || !PropertyStream::ReadName(&data, className) ||
        !PropertyStream::ReadName(&data, objectName))
    {
        Log::Error("PropertyObjectFactory", "object record cut short");
        return false;
    }
    ClassInfo* info = FindClassInfo(className);
    if (!info)
    {
        Log::Error("PropertyObjectFactory", "object \"%s\" (id %016" PRIx64 ") has unregistered class \"%s\"",
                   objectName, id, className);
        return false;
    }
    // The later object takes the id, so references reach only it.
    if (UidRegistry::Lookup(id))
        Log::Warning("PropertyObjectFactory",
                     "object \"%s\" (%s) repeats id %016" PRIx64 "; references to the id now reach it", objectName,
                     className, id);
    // Set before the create function runs, so that a constructor can already read its id from the
    // context.
    SetCurrentId(id);
    // A refusal belongs to this record: an object made or post-stuffed
    // outside a stream later must not read it.
    struct SRefusalScope
    {
        // Runs on each way out below, including the failed reads.
        ~SRefusalScope() { sContext.mbRefused = false; }
    } refusalScope;
    // A null object does not end the record: its body must still be read so that the stream
    // reaches the next record.
    void* object = info->mpCreate ? info->mpCreate() : nullptr;
    SetCurrentName(objectName);
    // Registered before filling, so the id already resolves while the object's own lists are read.
    UidRegistry::Register(id, object);
    // A damaged body returns before the post-stuff step, so that step never sees an object whose
    // lists were only partly read.
    if (!_stuffObject(object, data, info, objectName))
        return false;
    // An object that failed its post-stuff step has destroyed itself: keep
    // instance references from ever resolving to it.
    if (info->mpPostStuff && !info->mpPostStuff(object))
        UidRegistry::Register(id, nullptr);
    return true;
}

bool PropertyObjectFactory::_stuffObject(void* object, SerialData& data, ClassInfo* info, char* name)
{
    uint8_t listCount = 0;
    if (!PropertyStream::ReadU8(&data, listCount))
    {
        Log::Error("PropertyObjectFactory", "\"%s\" has no list count", name);
        return false;
    }
    // A count of 0 is a complete body: the loop does not run and the object keeps the values its
    // create function gave it.
    for (unsigned int i = 0; i < listCount; ++i)
    {
        char listName[PropertyStream::kNameFieldSize];
        if (!PropertyStream::ReadName(&data, listName))
        {
            Log::Error("PropertyObjectFactory", "\"%s\" list %u cut short", name, i);
            return false;
        }
        PropertyListRegistrant* registrant = _findRegistrant(listName, PropertyStream::FieldNameLength(listName));
        PropertyList* list = registrant ? registrant->GetList() : nullptr;
        if (!list)
        {
            Log::Error("PropertyObjectFactory", "\"%s\" (%s) names unknown list \"%s\"", name,
                       info ? info->mpName : "?", listName);
            return false;
        }
        // A list's offsets are those of its owner class: filling an object of another class
        // (a base-class object given a derived class's list) would write outside it.
        void* target = object;
        if (object && registrant->GetOwner() && info && info->mpAsOwner)
        {
            // The result can differ from object, as a base class may sit at another address inside
            // it; the list's offsets count from that address. Objects that are null, lists without
            // an owner and classes without this function keep the plain pointer.
            target = info->mpAsOwner(object, registrant->GetOwner());
            if (!target)
            {
                Log::Error("PropertyObjectFactory", "\"%s\" (%s) names list \"%s\" of another class", name,
                           info->mpName, listName);
                return false;
            }
        }
        if (!PropertyListSerialize::Read(target, list, &data))
        {
            Log::Error("PropertyObjectFactory", "\"%s\" list \"%s\" is damaged", name, listName);
            return false;
        }
    }
    return true;
}

} // namespace Qorv
