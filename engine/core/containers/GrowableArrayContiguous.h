#pragma once
// Array of plain values in one block from a memory token, growing by
// doubling or by a fixed step between a minimum and a maximum capacity.
#include "engine/core/memory/Memory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Qorv {

enum EGrowthScheme : uint32_t
{
    kGrowDouble = 0,
    kGrowStep = 1
};

template <class T>
class GrowableArrayContiguous
{
    static_assert(std::is_trivially_copyable<T>::value, "elements are moved by memcpy");

public:
    GrowableArrayContiguous() = default;
    ~GrowableArrayContiguous() { Memory::Free(mpData); }
    GrowableArrayContiguous(const GrowableArrayContiguous&) = delete;
    GrowableArrayContiguous& operator=(const GrowableArrayContiguous&) = delete;

    // A maximum below 1 means no limit. The capacity becomes min(minimum,
    // maximum); false when that block cannot be allocated (capacity 0 then).
    bool Init(Memory::Token* token, uint32_t alignment, int32_t minimum, int32_t maximum, EGrowthScheme scheme,
              int32_t step)
    {
        mpToken = token;
        muAlignment = alignment;
        miMinimum = minimum;
        miMaximum = maximum < 1 ? 2147483647 : maximum;
        meScheme = scheme;
        miStep = step;
        miCount = 0;
        int32_t capacity = miMinimum < miMaximum ? miMinimum : miMaximum;
        if (capacity < 0)
            capacity = 0;
        return capacity == miCapacity || _setCapacity(capacity);
    }

    int32_t GetCount() const { return miCount; }
    int32_t GetCapacity() const { return miCapacity; }
    T& operator[](int32_t i) { return mpData[i]; }
    const T& operator[](int32_t i) const { return mpData[i]; }

    // False when full at the maximum or when growing fails.
    bool PushBack(const T& value)
    {
        if (miCount >= miCapacity && !_grow())
            return false;
        mpData[miCount++] = value;
        return true;
    }
    // Keeps the block for the next entries.
    void Clear() { miCount = 0; }
    // Later entries move down one place, keeping their order.
    void RemoveAt(int32_t i)
    {
        if (i < 0 || i >= miCount)
            return;
        for (int32_t j = i + 1; j < miCount; ++j)
            mpData[j - 1] = mpData[j];
        --miCount;
    }

private:
    bool _grow()
    {
        if (miCapacity >= miMaximum)
            return false;
        int64_t next = meScheme == kGrowDouble ? int64_t(miCapacity) * 2 : int64_t(miCapacity) + miStep;
        if (next < miMinimum)
            next = miMinimum;
        if (next > miMaximum)
            next = miMaximum;
        if (next <= miCapacity)
            next = miCapacity + 1;
        return _setCapacity(static_cast<int32_t>(next));
    }

    bool _setCapacity(int32_t capacity)
    {
        T* data = nullptr;
        if (capacity > 0)
        {
            data =
                static_cast<T*>(Memory::Malloc(sizeof(T) * static_cast<unsigned long>(capacity), mpToken, muAlignment));
            if (!data)
                return false;
            if (miCount > 0)
                std::memcpy(static_cast<void*>(data), mpData, sizeof(T) * static_cast<unsigned long>(miCount));
        }
        Memory::Free(mpData);
        mpData = data;
        miCapacity = capacity;
        return true;
    }

    Memory::Token* mpToken = nullptr;
    uint32_t muAlignment = Memory::kDefaultAlignment;
    EGrowthScheme meScheme = kGrowDouble;
    int32_t miStep = 0;
    int32_t miMinimum = 0;
    int32_t miMaximum = 2147483647;
    int32_t miCapacity = 0;
    T* mpData = nullptr;
    int32_t miCount = 0;
};

} // namespace Qorv
