#pragma once
// Three-way key comparison (-1, 0, 1) by the natural order of the key type;
// pointers compare as unsigned addresses, C strings by strcmp.
#include <cstdint>
#include <cstring>

namespace Qorv {

template <class K>
struct BasicCompare
{
    static int Compare(const K& a, const K& b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

template <class P>
struct BasicCompare<P*>
{
    static int Compare(P* a, P* b)
    {
        uintptr_t ua = reinterpret_cast<uintptr_t>(a);
        uintptr_t ub = reinterpret_cast<uintptr_t>(b);
        return ua < ub ? -1 : (ub < ua ? 1 : 0);
    }
};

template <>
struct BasicCompare<const char*>
{
    static int Compare(const char* a, const char* b)
    {
        int r = std::strcmp(a, b);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
};

} // namespace Qorv
