/*
 * Keeps lists of ids in one linked list, each keyed by an owner id, and turns an owner's ids into
 * object pointers on request. CreateNewList only makes zeroed entries; the caller fills them in,
 * and GetAttachedList looks each one up in UidRegistry at the time of the call. The registry must
 * therefore be up and filled by then, or the ids are skipped as unresolved.
 */
#include "engine/core/asset/UidListManager.h"

#include <new>

#include "engine/core/asset/UidList.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {

namespace {

Memory::Token* spToken = nullptr;

// Never destroyed: lists are freed explicitly by Shutdown.
InlineList& _lists()
{
    alignas(InlineList) static unsigned char storage[sizeof(InlineList)];
    static InlineList* list = new (storage) InlineList();
    return *list;
}

// The list record and its entries share one block, entries after the record.
constexpr unsigned long kEntriesOffset = (sizeof(UidList) + 7) & ~7ul;

} // namespace

void UidListManager::Init(Memory::Token* token)
{
    spToken = token;
}

void UidListManager::Shutdown()
{
    while (ListNode* node = _lists().PopFront())
    {
        UidList* list = static_cast<UidList*>(node->GetData());
        list->~UidList();
        // Record and entries are one block, so this single free covers both.
        Memory::Free(list);
    }
}

UidList* UidListManager::CreateNewList(const uint64_t& owner, int count)
{
    if (count < 0)
        return nullptr;
    unsigned long size = kEntriesOffset + static_cast<unsigned long>(count) * sizeof(uint64_t);
    void* block = Memory::Malloc(size, spToken, 8);
    if (!block)
        return nullptr;
    // Rounding the record size up to a multiple of 8 keeps the ids aligned: a 52-byte record would
    // put them at offset 56.
    uint64_t* entries = reinterpret_cast<uint64_t*>(static_cast<char*>(block) + kEntriesOffset);
    UidList* list = new (block) UidList(owner, count, entries);
    _lists().PushBack(&list->GetListNode());
    return list;
}

UidList* UidListManager::GetList(const uint64_t& owner)
{
    // Walks from the oldest list, so the cost grows with the number of lists and the first match
    // wins.
    for (ListNode* node = _lists().GetHead(); node; node = node->GetNext())
    {
        UidList* list = static_cast<UidList*>(node->GetData());
        if (list->GetOwner() == owner)
            return list;
    }
    return nullptr;
}

int UidListManager::GetAttachedCount(const uint64_t& owner)
{
    UidList* list = GetList(owner);
    return list ? list->GetCount() : 0;
}

int UidListManager::GetAttachedList(const uint64_t& owner, void** out, int max)
{
    UidList* list = GetList(owner);
    // The test uses the stored count, not the resolved one: 5 entries with max 4 give 0 even if
    // two ids would not resolve.
    if (!list || list->GetCount() == 0 || list->GetCount() > max || !out)
        return 0;
    int written = 0;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        if (void* object = UidRegistry::Lookup(list->GetEntry(i)))
            out[written++] = object;
    }
    // With max 6 and 4 entries of which one is unresolved, slots 0 to 2 hold objects and 3 to 5
    // become null.
    for (int i = written; i < max; ++i)
        out[i] = nullptr;
    return written;
}

} // namespace Qorv
