#pragma once
// Forward and reverse walks over a FixedArray that may remove the current
// element: the last element moves into its slot, and the walk still visits
// every remaining element once.
#include "engine/core/containers/FixedArray.h"

namespace Qorv {

template <class T>
class FixedArrayBaseIterator
{
public:
    explicit FixedArrayBaseIterator(FixedArrayBase<T>& array) : mArray(array) {}
    virtual ~FixedArrayBaseIterator() = default;

    virtual void Reset() = 0;
    virtual void Advance() = 0;
    virtual bool IsDone() const = 0;

    T* GetData() const { return &mArray[miIndex]; }
    int32_t GetIndex() const { return miIndex; }
    void Remove()
    {
        if (mArray.RemoveAt(miIndex))
            _onRemoved();
    }

protected:
    // Forward: step back so the next Advance visits the moved element.
    virtual void _onRemoved() = 0;

    FixedArrayBase<T>& mArray;
    int32_t miIndex = 0;
};

template <class T>
class FixedArrayIterator : public FixedArrayBaseIterator<T>
{
public:
    explicit FixedArrayIterator(FixedArrayBase<T>& array) : FixedArrayBaseIterator<T>(array) { Reset(); }

    void Reset() override { this->miIndex = 0; }
    void Advance() override { ++this->miIndex; }
    bool IsDone() const override { return this->miIndex >= this->mArray.GetCount(); }

protected:
    void _onRemoved() override { --this->miIndex; }
};

template <class T>
class FixedArrayReverseIterator : public FixedArrayBaseIterator<T>
{
public:
    explicit FixedArrayReverseIterator(FixedArrayBase<T>& array) : FixedArrayBaseIterator<T>(array) { Reset(); }

    void Reset() override { this->miIndex = this->mArray.GetCount() - 1; }
    void Advance() override
    {
        do
            --this->miIndex;
        while (this->miIndex >= this->mArray.GetCount());
    }
    bool IsDone() const override { return this->miIndex < 0; }

protected:
    // The element moved into the slot was already visited; the next Advance
    // must go on to the slot below, not skip it.
    void _onRemoved() override {}
};

} // namespace Qorv
