#pragma once
// AVL search tree of plain keys and values (integers, pointers) with unique
// keys. Entries come from a memory token; no key or value destructor runs.
#include "engine/core/containers/BasicCompare.h"
#include "engine/core/containers/BinTreeBase.h"

#include <new>

namespace Qorv {

template <class K, class V, class Compare = BasicCompare<K>>
class BinTree : public BinTreeBase
{
public:
    struct Entry : EntryBase
    {
        K key;
        V value;
    };

    explicit BinTree(Memory::Token* token) : BinTreeBase(token) {}

    // True when added, or present and replaced. False when present without
    // replace, or when no entry could be allocated; nothing changes then.
    bool Add(const K& key, const V& value, bool replace)
    {
        Entry* last = nullptr;
        int order = 0;
        for (Entry* e = _root(); e;)
        {
            last = e;
            order = Compare::Compare(e->key, key);
            if (order == 0)
            {
                if (!replace)
                    return false;
                e->value = value;
                return true;
            }
            e = static_cast<Entry*>(order < 0 ? e->right : e->left);
        }
        void* raw = _allocateEntry(sizeof(Entry), alignof(Entry));
        if (!raw)
            return false;
        Entry* entry = new (raw) Entry;
        entry->key = key;
        entry->value = value;
        _attach(entry, last, order < 0);
        return true;
    }

    bool Find(const K& key, V& out) const
    {
        const Entry* e = _find(key);
        if (!e)
            return false;
        out = e->value;
        return true;
    }

    // A missing key leaves the tree unchanged.
    void Remove(const K& key)
    {
        Entry* e = _find(key);
        if (!e)
            return;
        const Entry* parent = static_cast<const Entry*>(e->parent);
        bool isRightChild = parent && Compare::Compare(e->key, parent->key) > 0;
        _removeEntry(e, isRightChild);
    }

private:
    Entry* _root() const { return static_cast<Entry*>(mpRoot); }
    Entry* _find(const K& key) const
    {
        Entry* e = _root();
        while (e)
        {
            int order = Compare::Compare(e->key, key);
            if (order == 0)
                return e;
            e = static_cast<Entry*>(order < 0 ? e->right : e->left);
        }
        return nullptr;
    }
};

// Visits the keys in ascending order. The tree must not change meanwhile.
template <class K, class V, class Compare = BasicCompare<K>>
class BinTreeIterator
{
public:
    using Tree = BinTree<K, V, Compare>;
    using Entry = typename Tree::Entry;

    explicit BinTreeIterator(const Tree& tree) : mTree(tree) { Reset(); }

    void Reset()
    {
        mpCurrent = static_cast<Entry*>(mTree._First());
        mpLast = static_cast<Entry*>(mTree._Last());
    }
    void Advance()
    {
        if (mpCurrent)
            mpCurrent = mpCurrent == mpLast ? nullptr : static_cast<Entry*>(BinTreeBase::_Successor(mpCurrent));
    }
    bool IsDone() const { return mpCurrent == nullptr; }
    const V& GetValue() const { return mpCurrent->value; }
    const K& GetKey() const { return mpCurrent->key; }

private:
    const Tree& mTree;
    Entry* mpCurrent = nullptr;
    Entry* mpLast = nullptr;
};

} // namespace Qorv
