#pragma once
// Array of at most N elements stored inside the object. An element that does
// not fit is dropped.
#include <cstdint>

namespace Qorv {

template <class T>
class FixedArrayBase
{
public:
    FixedArrayBase(const FixedArrayBase&) = delete;
    FixedArrayBase& operator=(const FixedArrayBase&) = delete;

    int32_t GetCount() const { return miCount; }
    int32_t GetCapacity() const { return miCapacity; }
    bool IsFull() const { return miCount >= miCapacity; }
    T& operator[](int32_t i) { return mpData[i]; }
    const T& operator[](int32_t i) const { return mpData[i]; }
    T* GetData() { return mpData; }

    // False (and nothing stored) when full.
    bool PushBack(const T& value)
    {
        if (miCount >= miCapacity)
            return false;
        mpData[miCount++] = value;
        return true;
    }
    // Moves the last element into slot i; false for an index out of range.
    bool RemoveAt(int32_t i)
    {
        if (i < 0 || i >= miCount)
            return false;
        mpData[i] = mpData[miCount - 1];
        --miCount;
        return true;
    }
    void Clear() { miCount = 0; }

protected:
    FixedArrayBase(T* data, int32_t capacity) : miCapacity(capacity), mpData(data) {}

    int32_t miCount = 0;
    int32_t miCapacity;
    T* mpData;
};

template <class T, int32_t N>
class FixedArray : public FixedArrayBase<T>
{
public:
    FixedArray() : FixedArrayBase<T>(mStorage, N) {}

private:
    T mStorage[N];
};

} // namespace Qorv
