#pragma once
// Untyped core of the AVL tree: balancing, clipping, iteration and freeing.
// The typed BinTree adds the key walks. Heights: a leaf is 0, an absent
// child counts as -1. After removals the stored heights may be inexact; the
// order is always correct.
#include <cstdint>

namespace Qorv {
namespace Memory {
class Token;
}

class BinTreeBase
{
public:
    struct EntryBase
    {
        int32_t height;
        EntryBase* left;
        EntryBase* right;
        EntryBase* parent;
    };

    explicit BinTreeBase(Memory::Token* token) : mpToken(token) {}
    ~BinTreeBase()
    {
        RemoveAll();
        ReleaseSpareEntries();
    }
    BinTreeBase(const BinTreeBase&) = delete;
    BinTreeBase& operator=(const BinTreeBase&) = delete;

    bool IsEmpty() const { return mpRoot == nullptr; }
    // Frees every entry without recursion.
    void RemoveAll();
    // Up to limit removed entries are kept for the next additions instead of
    // freed: a tree whose keys come and go then allocates only while it grows
    // past its largest size so far. 0 (the default) frees each at once.
    void KeepSpareEntries(unsigned limit);
    // Frees the kept entries.
    void ReleaseSpareEntries();
    unsigned GetSpareEntryCount() const { return muSpareCount; }

    EntryBase* _First() const;
    EntryBase* _Last() const;
    static EntryBase* _Successor(const EntryBase* entry);

protected:
    void* _allocateEntry(unsigned long size, uint32_t alignment);
    void _freeEntry(EntryBase* entry);
    // Links a new leaf under parent (null: as the root) and rebalances.
    void _attach(EntryBase* entry, EntryBase* parent, bool asRightChild);
    // Cuts entry out of the tree, rebalances, and frees it.
    void _removeEntry(EntryBase* entry, bool isRightChild);

    void _BalanceNode(EntryBase* entry);
    void _ClipNode(EntryBase* entry, EntryBase* parent, bool isRightChild);

    EntryBase* mpRoot = nullptr;
    Memory::Token* mpToken;

private:
    EntryBase* mpSpare = nullptr; // chained through left
    unsigned muSpareCount = 0;
    unsigned muSpareLimit = 0;

    EntryBase* _rotateRight(EntryBase* entry);
    EntryBase* _rotateLeft(EntryBase* entry);
    void _replaceChild(EntryBase* parent, EntryBase* oldChild, EntryBase* newChild);
};

} // namespace Qorv
