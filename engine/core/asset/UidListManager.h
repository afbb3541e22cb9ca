#pragma once
// The attached-object lists of the level being loaded, in creation order.
// Lists exist between Init and Shutdown; several may carry the same owner, and
// lookups find the first created.
#include <cstdint>

namespace Qorv {

namespace Memory {
class Token;
}
class UidList;

class UidListManager
{
public:
    // Keeps the token for the lists created later.
    static void Init(Memory::Token* token);
    // Frees every list.
    static void Shutdown();

    // A new list of count zeroed entries, appended to the manager; null when count is negative
    // or the memory is not there.
    static UidList* CreateNewList(const uint64_t& owner, int count);
    // The first list created for the owner, or null.
    static UidList* GetList(const uint64_t& owner);

    // The owner's entry count, or 0 without a list.
    static int GetAttachedCount(const uint64_t& owner);
    // Resolves the owner's entries through the unique-id registry into out, in list order and
    // without holes (unresolved ids are skipped); the rest of out up to max is set to null.
    // Returns the number written; 0 with out untouched when there is no list, it is empty, or
    // it holds more entries than max.
    static int GetAttachedList(const uint64_t& owner, void** out, int max);
};

} // namespace Qorv
