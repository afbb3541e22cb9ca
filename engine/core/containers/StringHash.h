#pragma once
// Hash of a C string: sum of c[i] * 5^i with each character a signed byte,
// in wrapping unsigned 32-bit arithmetic. BasicHash picks it for C strings
// and uses the value itself for integer keys.
#include <cstdint>

namespace Qorv {

struct StringHash
{
    static uint32_t Hash(const char* key)
    {
        uint32_t h = 0;
        uint32_t weight = 1;
        for (const char* c = key; *c; ++c)
        {
            h += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c))) * weight;
            weight *= 5;
        }
        return h;
    }
};

template <class K>
struct BasicHash
{
    static uint32_t Hash(const K& key) { return static_cast<uint32_t>(key); }
};

template <>
struct BasicHash<const char*> : StringHash
{};

} // namespace Qorv
