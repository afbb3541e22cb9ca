#include "engine/core/math/Random.h"

namespace Qorv {

Random gDefaultRandom(kDefaultRandomSeed);

// The state rounded to single precision, so the largest states give 1.0.
float Random::_next()
{
    muState = muState * 1664525u + 1013904223u;
    return static_cast<float>(muState) / 4294967296.0f;
}

float Random::frand1()
{
    return _next();
}

float Random::frand(float scale)
{
    return _next() * scale;
}

uint32_t Random::urand(uint32_t n)
{
    float product = static_cast<float>(n) * _next();
    // For n near 2^32 the float product can reach 2^32, which has no
    // unsigned 32-bit value; it maps to 0 like r = n does.
    if (product >= 4294967296.0f)
        return 0;
    uint32_t r = static_cast<uint32_t>(product);
    return r == n ? 0 : r;
}

float frand(float scale)
{
    return gDefaultRandom.frand(scale);
}

float frand1()
{
    return gDefaultRandom.frand1();
}

uint32_t urand(uint32_t n)
{
    return gDefaultRandom.urand(n);
}

} // namespace Qorv
