/*
 * Notes the instance references of objects as they are read and fills the fields when each object
 * is linked. Registering hangs a record for each field off an entry for its object; linking looks
 * the entry up, resolves each id in the chain and writes the field; forgetting removes the entry
 * and nulls fields elsewhere that still hold the object. One global linker owns all of this state,
 * so registering, linking and forgetting have no effect before Init or after Shutdown. Records and
 * entries come from block pools whose slabs are released together when the linker is destroyed.
 */
#include "engine/core/property/types/InstancePropertyLinker.h"

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/containers/HashIndex.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyStream.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace Qorv {

namespace {

// One field waiting for its object, chained from the entry of the object that owns the field.
struct SLinkRecord
{
    // The id to resolve or, in a record made by RegisterDefault, the pointer value to store,
    // widened to 64 bits.
    uint64_t muId;
    void** mppField;
    SLinkRecord* mpNext;
    const char* mpProperty;
    // Null when the field takes any class; the address of kDefaultRecord marks a record that
    // stores a default.
    const char* mpClass;
};

// The tree finds an entry by its object; the links in both directions let Forget take it out of
// the list without walking it.
struct SLinkEntry
{
    void* mpObject;
    SLinkRecord* mpRecords;
    SLinkEntry* mpNext;
    SLinkEntry* mpPrev;
    // A copy, because LinkObject's warnings need the name after the reading context may have moved
    // on to another object.
    char macName[PropertyStream::kNameFieldSize];
};

// Nothing walks these in address order: hash indexes spare an entry
// allocation and a tree descent for every object read.
using EntryTree = HashIndex<void*, SLinkEntry*>;
// Objects some field was linked to: only their deletion needs the walk over every record.
using TargetTree = HashIndex<void*, bool>;

// Fixed-size blocks carved from slabs of the linker's token: a level's records
// and entries cost a few allocations instead of two or three per object.
// Freed blocks are reused; the slabs go at Shutdown.
class CBlockPool
{
public:
    // A block must be at least as large as SFree, which is written over a returned block, and a
    // multiple of the stored type's alignment, since blocks lie back to back.
    CBlockPool(Memory::Token* token, size_t blockSize) : mpToken(token), muBlockSize(blockSize) {}
    ~CBlockPool()
    {
        while (SSlab* slab = mpSlabs)
        {
            mpSlabs = slab->mpNext;
            Memory::Free(slab);
        }
    }
    // A copy would free the same slabs a second time.
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // Tries the returned blocks first, then the next unused block of the newest slab, then a new
    // slab. The memory is not cleared, so the caller assigns the whole struct; null means that no
    // slab could be allocated.
    void* Take()
    {
        if (SFree* block = mpFree)
        {
            mpFree = block->mpNext;
            return block;
        }
        // The count belongs to the newest slab alone, as older ones are used up before another is
        // added. The test for no slab covers the first call, when the count is 0 rather than 256.
        if (muUsedInSlab == kBlocksPerSlab || !mpSlabs)
        {
            void* raw = Memory::Malloc(sizeof(SSlab) + muBlockSize * kBlocksPerSlab, mpToken, 8);
            if (!raw)
                return nullptr;
            auto* slab = static_cast<SSlab*>(raw);
            slab->mpNext = mpSlabs;
            mpSlabs = slab;
            muUsedInSlab = 0;
        }
        // Steps over the slab header, then over the blocks already used: with 40-byte blocks and a
        // count of 3, the block starts 120 bytes past the header.
        return reinterpret_cast<uint8_t*>(mpSlabs + 1) + muBlockSize * muUsedInSlab++;
    }

    void Give(void* block)
    {
        // RegisterForLink passes null here when Take itself failed.
        if (!block)
            return;
        auto* free = static_cast<SFree*>(block);
        free->mpNext = mpFree;
        mpFree = free;
    }

private:
    static constexpr size_t kBlocksPerSlab = 256;

    // The alignment rounds the header up to a multiple of 8 bytes, so the first block behind it
    // stays aligned even where pointers are smaller.
    struct alignas(8) SSlab
    {
        SSlab* mpNext;
    };
    struct SFree
    {
        SFree* mpNext;
    };

    Memory::Token* mpToken;
    size_t muBlockSize;
    SSlab* mpSlabs = nullptr;
    size_t muUsedInSlab = 0;
    SFree* mpFree = nullptr;
};

struct SLinker
{
    InstancePropertyLinker::Resolver mpResolver;
    EntryTree mTree;
    TargetTree mTargets;
    // Head of the list of all entries, which Forget walks to find fields holding a deleted object.
    SLinkEntry* mpEntries = nullptr;
    // The entry last registered for: an object's references are read one after another.
    SLinkEntry* mpLastEntry = nullptr;
    CBlockPool mEntryBlocks;
    CBlockPool mRecordBlocks;

    SLinker(Memory::Token* token, InstancePropertyLinker::Resolver resolver)
        : mpResolver(resolver), mTree(token), mTargets(token), mEntryBlocks(token, sizeof(SLinkEntry)),
          mRecordBlocks(token, sizeof(SLinkRecord))
    {}
};

// A class list as a warning names it: "A or B".
void describeClasses(const char* classes, char* out, size_t size)
{
    // For "A|B" this copies A, writes " or ", then copies B, giving "A or B". A text too long for
    // out is cut; size must be at least 1.
    size_t used = 0;
    out[0] = '\0';
    for (const char* c = classes; *c && used + 1 < size; ++c)
    {
        if (*c != InstancePropertyLinker::kClassSeparator)
        {
            out[used++] = *c;
            continue;
        }
        const int written = std::snprintf(out + used, size - used, " or ");
        // snprintf returns the length it wanted, not what fitted: with size 8 and 6 bytes used it
        // returns 4, and 10 is held to 7, the last index, where the terminator goes.
        used = written > 0 ? std::min(size - 1, used + static_cast<size_t>(written)) : used;
    }
    out[used] = '\0';
}

SLinker* gpLinker = nullptr;

// The class of a record that stores its default (kept in the id) and resolves nothing.
const char kDefaultRecord[] = "";

// Returns the whole chain to the pool and leaves the entry with none. The head moves on before
// each record is given back, because Give writes into the block.
void freeRecords(SLinkEntry* entry)
{
    while (SLinkRecord* record = entry->mpRecords)
    {
        entry->mpRecords = record->mpNext;
        gpLinker->mRecordBlocks.Give(record);
    }
}
// Kept outside SLinker, which Shutdown destroys, so a restart does not lose it.
InstancePropertyLinker::ClassCheck gpfClassCheck = nullptr;

void StartFromRegistry(UidRegistry::Resolver resolver)
{
    // Static because the linker's pools keep a pointer to the token long after this call returns.
    static Memory::Token token(Memory::kTemporary, "InstanceLinker", Memory::kCategoryNone, 0);
    InstancePropertyLinker::Init(&token, resolver);
}

} // namespace

void InstancePropertyLinker::InstallRegistryHooks()
{
    UidRegistry::SetLinkerHooks(StartFromRegistry, Shutdown);
}

void InstancePropertyLinker::Init(Memory::Token* token, Resolver resolver)
{
    // Starting again drops every earlier record, so references registered before this call are no
    // longer linked.
    Shutdown();
    void* raw = Memory::Malloc(sizeof(SLinker), token, alignof(SLinker));
    gpLinker = raw ? new (raw) SLinker(token, resolver) : nullptr;
    if (!gpLinker)
        Log::Error("InstancePropertyLinker", "no memory to start");
}

void InstancePropertyLinker::Shutdown()
{
    if (!gpLinker)
        return;
    // The pools free every record and entry with their slabs.
    gpLinker->~SLinker();
    // The linker was built by placement new, so its destructor has to run by hand before the
    // memory goes.
    Memory::Free(gpLinker);
    gpLinker = nullptr;
}

bool InstancePropertyLinker::IsInitialised()
{
    return gpLinker != nullptr;
}

void InstancePropertyLinker::SetClassCheck(ClassCheck check)
{
    gpfClassCheck = check;
}

// Skips one separator for each step of index. In "CObjectArchetype|CVisualArchetype", index 1
// starts after the bar and copies 16 characters, so size must be at least 17; index 2 finds no
// further separator and gives false.
bool InstancePropertyLinker::ClassNameAt(const char* classes, unsigned int index, char* out, unsigned int size)
{
    const char* name = classes;
    for (unsigned int i = 0; name && i < index; ++i)
    {
        name = std::strchr(name, kClassSeparator);
        name = name ? name + 1 : nullptr;
    }
    if (!name || !out)
        return false;
    const char* end = std::strchr(name, kClassSeparator);
    const size_t length = end ? static_cast<size_t>(end - name) : std::strlen(name);
    if (length == 0 || length >= size)
        return false;
    std::memcpy(out, name, length);
    out[length] = '\0';
    return true;
}

bool InstancePropertyLinker::RegisterForLink(void* object, const uint64_t& id, void** field, const char* propertyName,
                                             const char* className)
{
    if (!gpLinker)
        return false;
    SLinkEntry* entry = gpLinker->mpLastEntry;
    // Consecutive references of one object skip the lookup; otherwise Find fills in entry, and
    // only an object seen for the first time gets a new one.
    if ((!entry || entry->mpObject != object) && !gpLinker->mTree.Find(object, entry))
    {
        entry = static_cast<SLinkEntry*>(gpLinker->mEntryBlocks.Take());
        // The entry joins the list only after the tree has taken it, so a failure here just
        // returns the block and leaves nothing half registered.
        if (!entry || !gpLinker->mTree.Add(object, entry, false))
        {
            gpLinker->mEntryBlocks.Give(entry);
            return false;
        }
        *entry = SLinkEntry{object, nullptr, gpLinker->mpEntries, nullptr, {}};
        // The name is taken once, with the object's first reference, and cut to fit the array.
        const char* context = PropertyObjectFactory::GetCurrentContext().macName;
        const size_t length = strnlen(context, sizeof(entry->macName) - 1);
        std::memcpy(entry->macName, context, length);
        entry->macName[length] = '\0';
        if (gpLinker->mpEntries)
            gpLinker->mpEntries->mpPrev = entry;
        gpLinker->mpEntries = entry;
    }
    gpLinker->mpLastEntry = entry;
    auto* record = static_cast<SLinkRecord*>(gpLinker->mRecordBlocks.Take());
    // A new entry stays in place even so; LinkObject then finds an empty chain.
    if (!record)
        return false;
    *record = SLinkRecord{id, field, entry->mpRecords, propertyName ? propertyName : "?", className};
    entry->mpRecords = record;
    return true;
}

bool InstancePropertyLinker::RegisterDefault(void* object, void** field, void* value, const char* propertyName)
{
    // The pointer travels in the id and LinkObject casts it back, so the resolver never sees it.
    return RegisterForLink(object, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value)), field, propertyName,
                           kDefaultRecord);
}

void InstancePropertyLinker::LinkObject(void* object)
{
    SLinkEntry* entry = nullptr;
    if (!gpLinker || !gpLinker->mTree.Find(object, entry))
        return;
    for (SLinkRecord* record = entry->mpRecords; record; record = record->mpNext)
    {
        // Compares addresses, not text: only RegisterDefault's own marker counts.
        if (record->mpClass == kDefaultRecord)
        {
            *record->mppField = reinterpret_cast<void*>(static_cast<uintptr_t>(record->muId));
            continue;
        }
        // Id 0 is a reference to nothing and ends as null without a warning.
        void* target = gpLinker->mpResolver ? gpLinker->mpResolver(record->muId) : nullptr;
        if (!target && record->muId != 0)
            Log::Warning("InstancePropertyLinker", "\"%s\" property \"%s\": no object has id 0x%016llx; nothing linked",
                         entry->macName, record->mpProperty, static_cast<unsigned long long>(record->muId));
        // A null result accepts the target. Without a class check installed, or for a field that
        // names no class, any object is taken.
        const char* other =
            target && record->mpClass && gpfClassCheck ? gpfClassCheck(target, record->mpClass) : nullptr;
        if (other)
        {
            char takes[160];
            describeClasses(record->mpClass, takes, sizeof(takes));
            Log::Warning("InstancePropertyLinker",
                         "\"%s\" property \"%s\": object 0x%016llx is a %s, not a %s; nothing linked", entry->macName,
                         record->mpProperty, static_cast<unsigned long long>(record->muId), other, takes);
            target = nullptr;
        }
        *record->mppField = target;
        // Without the note, the target's deletion would leave this field holding it.
        if (target && !gpLinker->mTargets.Add(target, true, true))
        {
            *record->mppField = nullptr;
            Log::Warning("InstancePropertyLinker", "no memory to note the reference to 0x%016llx: left unlinked",
                         static_cast<unsigned long long>(record->muId));
        }
    }
}

// visit receives the field's address and may change what it holds. It must not forget this object,
// since the walk reads the record's next link after visit returns.
void InstancePropertyLinker::ForEachLinkedField(void* object, void (*visit)(void** field, void* context), void* context)
{
    SLinkEntry* entry = nullptr;
    if (!gpLinker || !visit || !gpLinker->mTree.Find(object, entry))
        return;
    for (SLinkRecord* record = entry->mpRecords; record; record = record->mpNext)
        if (*record->mppField)
            visit(record->mppField, context);
}

// Treats the object first as the owner of references, then as their target. Its own records go
// first, so the later scan does not write into the object being deleted, even if it refers to
// itself.
void InstancePropertyLinker::Forget(void* object, bool clearReferrers)
{
    if (!gpLinker || !object)
        return;
    SLinkEntry* entry = nullptr;
    if (gpLinker->mTree.Find(object, entry))
    {
        gpLinker->mTree.Remove(object);
        if (entry->mpPrev)
            entry->mpPrev->mpNext = entry->mpNext;
        else
            gpLinker->mpEntries = entry->mpNext;
        if (entry->mpNext)
            entry->mpNext->mpPrev = entry->mpPrev;
        freeRecords(entry);
        // A stale cached entry would match a new object at the same address, though the tree no
        // longer knows it and its block may serve another object.
        if (gpLinker->mpLastEntry == entry)
            gpLinker->mpLastEntry = nullptr;
        gpLinker->mEntryBlocks.Give(entry);
    }
    // Only the presence of the note matters, not its value.
    bool linked = false;
    if (!gpLinker->mTargets.Find(object, linked))
        return;
    // Removed even when the referrers are left alone, so a later object at this address starts
    // without a note.
    gpLinker->mTargets.Remove(object);
    if (!clearReferrers)
        return;
    // Compares what each field holds now, not the recorded id, so a field that has since been
    // given another object keeps it.
    for (SLinkEntry* other = gpLinker->mpEntries; other; other = other->mpNext)
        for (SLinkRecord* record = other->mpRecords; record; record = record->mpNext)
            if (*record->mppField == object)
                *record->mppField = nullptr;
}

} // namespace Qorv
