/*
 * Keeps a binary tree of untyped entries balanced through parent links, with no recursion. The
 * typed tree finds the place by key and passes it in; attaching or cutting an entry then relinks
 * pointers and climbs from the changed spot, rotating where needed. Stored heights drive each
 * decision, so a relink has to be followed by a height update from below upwards. Removed entries
 * go either to Memory or to a bounded spare chain that later additions draw on first.
 */
#include "engine/core/containers/BinTreeBase.h"

#include "engine/core/memory/Memory.h"

namespace Qorv {

namespace {

int32_t HeightOf(const BinTreeBase::EntryBase* entry)
{
    return entry ? entry->height : -1;
}

// Works out the height from the children alone: a leaf gives 1 + (-1) = 0. The children's stored
// heights must be up to date first.
int32_t ChildHeight(const BinTreeBase::EntryBase* entry)
{
    int32_t l = HeightOf(entry->left);
    int32_t r = HeightOf(entry->right);
    return 1 + (l > r ? l : r);
}

} // namespace

// A tree's entries all have one size and alignment, so a kept one fits any addition.
void* BinTreeBase::_allocateEntry(unsigned long size, uint32_t alignment)
{
    if (EntryBase* spare = mpSpare)
    {
        mpSpare = spare->left;
        --muSpareCount;
        return spare;
    }
    return Memory::Malloc(size, mpToken, alignment);
}

void BinTreeBase::_freeEntry(EntryBase* entry)
{
    if (muSpareCount < muSpareLimit)
    {
        // A spare entry is out of the tree, so its left link is free to hold the chain. The last
        // one freed is the first reused.
        entry->left = mpSpare;
        mpSpare = entry;
        ++muSpareCount;
        return;
    }
    Memory::Free(entry);
}

void BinTreeBase::KeepSpareEntries(unsigned limit)
{
    muSpareLimit = limit;
    // Lowering the limit takes effect at once: with 5 spares and a limit of 2, three are freed
    // here.
    while (muSpareCount > muSpareLimit)
    {
        EntryBase* spare = mpSpare;
        mpSpare = spare->left;
        --muSpareCount;
        Memory::Free(spare);
    }
}

void BinTreeBase::ReleaseSpareEntries()
{
    // KeepSpareEntries(0) overwrites the limit, so it is saved and put back; later removals go on
    // keeping spares.
    const unsigned limit = muSpareLimit;
    KeepSpareEntries(0);
    muSpareLimit = limit;
}

// Goes down to a leaf, unlinks it from its parent and frees it, then resumes at the parent, which
// becomes a leaf itself once both its sides are gone. Leaves may land in the spare chain, so the
// destructor releases the spares afterwards.
void BinTreeBase::RemoveAll()
{
    EntryBase* entry = mpRoot;
    while (entry)
    {
        if (entry->left)
        {
            entry = entry->left;
            continue;
        }
        if (entry->right)
        {
            entry = entry->right;
            continue;
        }
        EntryBase* parent = entry->parent;
        if (parent)
        {
            if (parent->left == entry)
                parent->left = nullptr;
            else
                parent->right = nullptr;
        }
        _freeEntry(entry);
        entry = parent;
    }
    mpRoot = nullptr;
}

BinTreeBase::EntryBase* BinTreeBase::_First() const
{
    EntryBase* e = mpRoot;
    while (e && e->left)
        e = e->left;
    return e;
}

BinTreeBase::EntryBase* BinTreeBase::_Last() const
{
    EntryBase* e = mpRoot;
    while (e && e->right)
        e = e->right;
    return e;
}

BinTreeBase::EntryBase* BinTreeBase::_Successor(const EntryBase* entry)
{
    if (entry->right)
    {
        EntryBase* e = entry->right;
        while (e->left)
            e = e->left;
        return e;
    }
    const EntryBase* child = entry;
    EntryBase* parent = entry->parent;
    // Without a right subtree, the next key belongs to the nearest ancestor reached from its left
    // side. Climbing out of the last entry ends at null.
    while (parent && parent->right == child)
    {
        child = parent;
        parent = parent->parent;
    }
    return parent;
}

void BinTreeBase::_replaceChild(EntryBase* parent, EntryBase* oldChild, EntryBase* newChild)
{
    if (newChild)
        newChild->parent = parent;
    if (!parent)
        mpRoot = newChild;
    else if (parent->left == oldChild)
        parent->left = newChild;
    else
        parent->right = newChild;
}

// The left child takes the entry's place; returns it.
BinTreeBase::EntryBase* BinTreeBase::_rotateRight(EntryBase* entry)
{
    EntryBase* top = entry->left;
    // Must come first: it needs the entry's old parent link, which is overwritten below.
    _replaceChild(entry->parent, entry, top);
    entry->left = top->right;
    if (entry->left)
        entry->left->parent = entry;
    top->right = entry;
    entry->parent = top;
    // The entry now hangs below top, so its height has to be settled before top's is computed from
    // it.
    entry->height = ChildHeight(entry);
    top->height = ChildHeight(top);
    return top;
}

BinTreeBase::EntryBase* BinTreeBase::_rotateLeft(EntryBase* entry)
{
    EntryBase* top = entry->right;
    _replaceChild(entry->parent, entry, top);
    entry->right = top->left;
    if (entry->right)
        entry->right->parent = entry;
    top->left = entry;
    entry->parent = top;
    entry->height = ChildHeight(entry);
    top->height = ChildHeight(top);
    return top;
}

// Walks up the parent links until the heights stop changing, rotating where
// the two sides differ by more than one.
void BinTreeBase::_BalanceNode(EntryBase* entry)
{
    while (entry)
    {
        int32_t oldHeight = entry->height;
        // A rotation changes entry->parent, so the way up is saved beforehand.
        EntryBase* parent = entry->parent;
        entry->height = ChildHeight(entry);
        int32_t balance = HeightOf(entry->left) - HeightOf(entry->right);
        if (balance > 1)
        {
            EntryBase* l = entry->left;
            // A left child that leans right, or is even, is rotated first, since one rotation
            // would only move the tall inner subtree across. For 30 with left child 10, whose
            // right child is 20, this puts 20 above 10, and the next rotation leaves 20 above 10
            // and 30.
            if (l->right && HeightOf(l->left) <= HeightOf(l->right))
                _rotateLeft(l);
            _rotateRight(entry);
            entry = parent;
            continue;
        }
        if (balance < -1)
        {
            EntryBase* r = entry->right;
            if (r->left && HeightOf(r->right) <= HeightOf(r->left))
                _rotateRight(r);
            _rotateLeft(entry);
            entry = parent;
            continue;
        }
        // Ancestors see only this height, so if it is unchanged nothing above needs work. A parent
        // that already had one leaf child stays at height 1 when it gains the second, and the
        // climb ends.
        if (entry->height == oldHeight)
            return;
        entry = parent;
    }
}

void BinTreeBase::_attach(EntryBase* entry, EntryBase* parent, bool asRightChild)
{
    entry->height = 0;
    entry->left = nullptr;
    entry->right = nullptr;
    entry->parent = parent;
    if (!parent)
    {
        mpRoot = entry;
        return;
    }
    if (asRightChild)
        parent->right = entry;
    else
        parent->left = entry;
    _BalanceNode(parent);
}

// With two children, one subtree moves up whole and the other is hung from its nearest edge, which
// keeps the key order. Cutting 5, a right child with 3 on its left and 8 on its right, where 8 has
// left child 7, moves 8 up and hangs 3 to the left of 7.
void BinTreeBase::_ClipNode(EntryBase* entry, EntryBase* parent, bool isRightChild)
{
    EntryBase* replacement;
    if (isRightChild)
    {
        replacement = entry->right ? entry->right : entry->left;
        if (entry->right && entry->left)
        {
            EntryBase* leftmost = entry->right;
            while (leftmost->left)
                leftmost = leftmost->left;
            leftmost->left = entry->left;
            entry->left->parent = leftmost;
        }
    }
    else
    {
        replacement = entry->left ? entry->left : entry->right;
        if (entry->left && entry->right)
        {
            EntryBase* rightmost = entry->left;
            while (rightmost->right)
                rightmost = rightmost->right;
            rightmost->right = entry->right;
            entry->right->parent = rightmost;
        }
    }
    _replaceChild(parent, entry, replacement);
}

void BinTreeBase::_removeEntry(EntryBase* entry, bool isRightChild)
{
    EntryBase* parent = entry->parent;
    _ClipNode(entry, parent, isRightChild);
    // When the root was cut, mpRoot already holds its replacement, or null for an emptied tree, in
    // which case the loop does nothing.
    _BalanceNode(parent ? parent : mpRoot);
    // Comes last because a kept spare has its left link overwritten, and the clipping still reads
    // that link.
    _freeEntry(entry);
}

} // namespace Qorv
