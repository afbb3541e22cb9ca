/*
 * Produces smooth pseudo-random values along a line. For each octave NegOneToOne finds the lattice
 * cell around the scaled position, hashes the cell's two ends with that octave's row of primes and
 * blends linearly between them. Dividing by the summed weights keeps the result in the range of a
 * single octave.
 */
#include "engine/core/math/Noise.h"

#include <cmath>

namespace Qorv {

const uint32_t Noise::sPrimes[16][3] = {
    {15731, 789221, 1376312589}, {15859, 789491, 1376312627}, {16007, 789683, 1376312953}, {16183, 789959, 1376313223},
    {16349, 790169, 1376313623}, {16493, 790369, 1376313977}, {16661, 790567, 1376314361}, {16843, 790753, 1376314739},
    {16993, 791191, 1376315111}, {17159, 791387, 1376315459}, {17327, 791629, 1376315827}, {17467, 791897, 1376316257},
    {17599, 792067, 1376316581}, {17783, 792263, 1376316791}, {17929, 792479, 1376317333}, {18077, 792643, 1376317711},
};

namespace {

constexpr uint32_t kMaxExtraOctaves = 15; // rows of the prime table

float LatticeValue(uint32_t m, const uint32_t* primes)
{
    m ^= m << 13;
    // The mask leaves 31 bits, so r = 0 gives 1, r = 2^30 gives 0 and the largest r gives -1.
    uint32_t r = (primes[2] + m * m * (primes[1] + m * primes[0])) & 0x7FFFFFFFu;
    return 1.0f - static_cast<float>(r) / 1073741824.0f;
}

// Lattice index below s; an exactly negative integer gives s - 1. Values far
// outside the 32-bit range wrap like the hash does.
int64_t LatticeIndex(float s)
{
    double limit = 9.0e18;
    double t = std::trunc(static_cast<double>(s));
    // Written as a negated test so that NaN is caught too; converting it or an out-of-range value
    // to int64_t would be undefined.
    if (!(t > -limit))
        t = -limit;
    if (t > limit)
        t = limit;
    int64_t k = static_cast<int64_t>(t);
    // -1.5 truncates to -1 and gives -2, a fraction of 0.5. -2 gives -3 with a fraction of 1,
    // which still lands on the lattice value of -2.
    return s >= 0.0f ? k : k - 1;
}

} // namespace

float Noise::NegOneToOne(float v) const
{
    uint32_t octaves = muOctaves > kMaxExtraOctaves ? kMaxExtraOctaves : muOctaves;
    float sum = 0.0f;
    float weight = 0.0f;
    for (uint32_t i = 0; i <= octaves; ++i)
    {
        float f = static_cast<float>(1u << i);
        float a = 1.0f / f;
        weight += a;
        float s = v * f;
        int64_t k = LatticeIndex(s);
        float t = s - static_cast<float>(k);
        uint32_t base = static_cast<uint32_t>(k) + muSeed;
        float v0 = LatticeValue(60u * base, sPrimes[i]);
        float v1 = LatticeValue(60u * (base + 1u), sPrimes[i]);
        sum += a * (v0 + t * (v1 - v0));
    }
    return sum / weight;
}

} // namespace Qorv
