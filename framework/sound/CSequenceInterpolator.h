#pragma once
// Piecewise-linear lookup over an ascending key table. The segment search
// starts from the previous position, so a slowly moving value costs little.
// Below the first key the first value holds, above the last key the last.
#include <cstdint>

class CSequenceInterpolator
{
public:
    // The keys stay the caller's.
    void Initialize(unsigned int count, const float* keys);
    void Index(float x);
    // The value at the last indexed position of a table parallel to the keys.
    float Interpolation(const float* values) const;

    unsigned int GetIndex() const { return muIndex; }
    float GetFraction() const { return mfFraction; }

private:
    uint32_t muCount = 0;
    uint32_t muIndex = 0;
    float mfFraction = 0.0f;
    const float* mpKeys = nullptr;
};
