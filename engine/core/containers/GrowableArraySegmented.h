/*
 * Appends values to a chain of equally sized blocks, adding a block when the current one is full,
 * so growth copies no elements. PushBack fills blocks strictly in order, which lets operator[]
 * find an element by division alone. The block is then reached through the optional pointer index
 * or by walking the chain. Init must come before the first push, since it sets the block size and
 * the limit on blocks.
 */
#pragma once
// Array of plain values in fixed-size segments from a memory token, up to a
// maximum segment count; segments never move, so element addresses stay
// valid. An optional index of segment pointers gives direct access.
#include "engine/core/containers/GrowableArrayContiguous.h"

#include <new>

namespace Qorv {

template <class T>
class GrowableArraySegmented
{
public:
    // The header and its data are two separate allocations, so both need freeing. The capacity is
    // not stored here; the array passes it in.
    struct Segment
    {
        T* data;
        int32_t count;
        Segment* prev;
        Segment* next;

        bool PushBack(int32_t capacity, const T& value)
        {
            if (count >= capacity)
                return false;
            data[count++] = value;
            return true;
        }
        Segment* GetNext() const { return next; }
    };

    GrowableArraySegmented() = default;
    ~GrowableArraySegmented()
    {
        Segment* s = mpFirst;
        while (s)
        {
            // Read before the free, since the link lies inside the block being released.
            Segment* next = s->next;
            Memory::Free(s->data);
            Memory::Free(s);
            s = next;
        }
    }
    GrowableArraySegmented(const GrowableArraySegmented&) = delete;
    GrowableArraySegmented& operator=(const GrowableArraySegmented&) = delete;

    // The index settings apply when indexed is true.
    void Init(Memory::Token* token, uint32_t alignment, int32_t segmentCapacity, int32_t maxSegments, bool indexed,
              int32_t indexMinimum, int32_t indexMaximum, EGrowthScheme scheme, int32_t step)
    {
        mpToken = token;
        muAlignment = alignment;
        miSegmentCapacity = segmentCapacity;
        miMaxSegments = maxSegments;
        mbIndexed = indexed;
        if (indexed)
            mIndex.Init(token, alignof(Segment*), indexMinimum, indexMaximum, scheme, step);
    }

    int32_t GetCount() const { return miCount; }
    int32_t GetSegmentCount() const { return miSegmentCount; }
    Segment* GetFirstSegment() const { return mpFirst; }

    // False when the element could not be stored (maximum segment count
    // reached, or no memory).
    bool PushBack(const T& value)
    {
        if (!mpCurrent && !_addSegment())
            return false;
        // Loops because the current segment may be full: it moves to the next one, creating it if
        // needed, and tries again. With capacity 4, the fifth push fails on the first segment and
        // lands in slot 0 of the second.
        while (!mpCurrent->PushBack(miSegmentCapacity, value))
        {
            // A current segment without a next is also the last one, so a successful _addSegment
            // links the new segment right behind it.
            if (!mpCurrent->next && !_addSegment())
                return false;
            mpCurrent = mpCurrent->next;
        }
        ++miCount;
        return true;
    }

    // The index i must be below GetCount(), as nothing is checked here. With capacity 4, i = 10
    // gives segment 2 and slot 2. Without the index, the cost grows with the segment number.
    T& operator[](int32_t i)
    {
        int32_t segment = i / miSegmentCapacity;
        Segment* s = nullptr;
        if (mbIndexed && segment < mIndex.GetCount())
            s = mIndex[segment];
        else
            for (s = mpFirst; segment > 0; --segment)
                s = s->next;
        return s->data[i % miSegmentCapacity];
    }

    // Appends an empty segment without moving mpCurrent, unless there was none. Segments added
    // ahead of need are thus a reserve that PushBack uses up before it allocates more.
    bool _addSegment()
    {
        if (miSegmentCount >= miMaxSegments)
            return false;
        Segment* s = static_cast<Segment*>(Memory::Malloc(sizeof(Segment), mpToken, alignof(Segment)));
        T* data = static_cast<T*>(
            Memory::Malloc(sizeof(T) * static_cast<unsigned long>(miSegmentCapacity), mpToken, muAlignment));
        // The index push stands last, so it runs only when both allocations succeeded and the
        // index never keeps a segment that is freed below.
        if (!s || !data || (mbIndexed && !mIndex.PushBack(s)))
        {
            Memory::Free(s);
            Memory::Free(data);
            return false;
        }
        new (s) Segment{data, 0, mpLast, nullptr};
        if (mpLast)
            mpLast->next = s;
        else
            mpFirst = s;
        mpLast = s;
        if (!mpCurrent)
            mpCurrent = s;
        ++miSegmentCount;
        return true;
    }

private:
    Memory::Token* mpToken = nullptr;
    uint32_t muAlignment = Memory::kDefaultAlignment;
    int32_t miSegmentCapacity = 0;
    // Zero until Init, so an earlier push fails at the limit test and allocates nothing.
    int32_t miMaxSegments = 0;
    bool mbIndexed = false;
    GrowableArrayContiguous<Segment*> mIndex;
    int32_t miSegmentCount = 0;
    Segment* mpFirst = nullptr;
    Segment* mpLast = nullptr;
    // The segment being filled; those before it are full, which the division in operator[] relies
    // on.
    Segment* mpCurrent = nullptr;
    int32_t miCount = 0;
};

} // namespace Qorv
