#include "engine/core/property/types/InstancePropertyLinker.h"

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/containers/BinTree.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

#include <new>

namespace Qorv {

namespace {

struct SLinkRecord
{
    uint64_t muId;
    void** mppField;
    SLinkRecord* mpNext;
};

struct SLinkEntry
{
    void* mpObject;
    SLinkRecord* mpRecords;
    SLinkEntry* mpNext;
};

using EntryTree = BinTree<void*, SLinkEntry*>;

struct SLinker
{
    Memory::Token* mpToken;
    InstancePropertyLinker::Resolver mpResolver;
    EntryTree mTree;
    SLinkEntry* mpEntries = nullptr;

    SLinker(Memory::Token* token, InstancePropertyLinker::Resolver resolver)
        : mpToken(token), mpResolver(resolver), mTree(token)
    {}
};

SLinker* gpLinker = nullptr;

void StartFromRegistry(UidRegistry::Resolver resolver)
{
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
    while (SLinkEntry* entry = gpLinker->mpEntries)
    {
        gpLinker->mpEntries = entry->mpNext;
        while (SLinkRecord* record = entry->mpRecords)
        {
            entry->mpRecords = record->mpNext;
            Memory::Free(record);
        }
        Memory::Free(entry);
    }
    gpLinker->~SLinker();
    Memory::Free(gpLinker);
    gpLinker = nullptr;
}

bool InstancePropertyLinker::IsInitialised()
{
    return gpLinker != nullptr;
}

bool InstancePropertyLinker::RegisterForLink(void* object, const uint64_t& id, void** field)
{
    if (!gpLinker)
        return false;
    SLinkEntry* entry = nullptr;
    if (!gpLinker->mTree.Find(object, entry))
    {
        entry = static_cast<SLinkEntry*>(Memory::Malloc(sizeof(SLinkEntry), gpLinker->mpToken, 8));
        if (!entry || !gpLinker->mTree.Add(object, entry, false))
        {
            Memory::Free(entry);
            return false;
        }
        *entry = SLinkEntry{object, nullptr, gpLinker->mpEntries};
        gpLinker->mpEntries = entry;
    }
    auto* record = static_cast<SLinkRecord*>(Memory::Malloc(sizeof(SLinkRecord), gpLinker->mpToken, 8));
    if (!record)
        return false;
    *record = SLinkRecord{id, field, entry->mpRecords};
    entry->mpRecords = record;
    return true;
}

void InstancePropertyLinker::LinkObject(void* object)
{
    SLinkEntry* entry = nullptr;
    if (!gpLinker || !gpLinker->mTree.Find(object, entry))
        return;
    for (SLinkRecord* record = entry->mpRecords; record; record = record->mpNext)
        *record->mppField = gpLinker->mpResolver ? gpLinker->mpResolver(record->muId) : nullptr;
}

int InstancePropertyLinker::ClearReferences(void* object, const void* target)
{
    SLinkEntry* entry = nullptr;
    if (!target || !gpLinker || !gpLinker->mTree.Find(object, entry))
        return 0;
    int cleared = 0;
    for (SLinkRecord* record = entry->mpRecords; record; record = record->mpNext)
        if (*record->mppField == target)
        {
            *record->mppField = nullptr;
            ++cleared;
        }
    return cleared;
}

} // namespace Qorv
