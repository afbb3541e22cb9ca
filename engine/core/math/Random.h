#pragma once
// Linear congruential generator: state = state * 1664525 + 1013904223 (mod
// 2^32). Each draw advances the state once.
#include <cstdint>

namespace Qorv {

class Random
{
public:
    constexpr explicit Random(uint32_t seed) : muState(seed) {}

    void SetSeed(uint32_t seed) { muState = seed; }
    uint32_t GetState() const { return muState; }

    float frand1();             // [0, 1]; exactly 1.0 for the 128 largest states
    float frand(float scale);   // [0, scale]
    uint32_t urand(uint32_t n); // [0, n-1] for n below 2^24

private:
    float _next();

    uint32_t muState;
};

constexpr uint32_t kDefaultRandomSeed = 0xDEADBEEFu;

// The process-wide generator behind the free functions (seed kDefaultRandomSeed).
extern Random gDefaultRandom;

float frand(float scale);
float frand1();
uint32_t urand(uint32_t n);

} // namespace Qorv
