#pragma once
// One-dimensional value noise summed over octaves 0..n (n at most 15), each
// octave at half the weight of the one before.
#include <cstdint>

namespace Qorv {

class Noise
{
public:
    static const uint32_t sPrimes[16][3];

    Noise(uint32_t extraOctaves, uint32_t seed) : muOctaves(extraOctaves), muSeed(seed) {}

    // Continuous in v; result in [-1, 1].
    float NegOneToOne(float v) const;

private:
    uint32_t muOctaves;
    uint32_t muSeed;
};

} // namespace Qorv
