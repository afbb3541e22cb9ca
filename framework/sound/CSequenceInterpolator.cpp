/*
 * Index finds the first key above the value and stores its index plus the distance back from it as
 * a fraction; Interpolation applies both to a parallel table.
 */
#include "framework/sound/CSequenceInterpolator.h"

void CSequenceInterpolator::Initialize(unsigned int count, const float* keys)
{
    muCount = count;
    mpKeys = keys;
    muIndex = 0;
    mfFraction = 0.0f;
}

void CSequenceInterpolator::Index(float x)
{
    if (!mpKeys || muCount == 0)
    {
        muIndex = 0;
        mfFraction = 0.0f;
        return;
    }
    while (muIndex < muCount && x >= mpKeys[muIndex])
        ++muIndex;
    while (muIndex > 0 && x < mpKeys[muIndex - 1])
        --muIndex;
    if (muIndex >= muCount)
    {
        muIndex = muCount - 1;
        mfFraction = 0.0f;
        return;
    }
    if (muIndex == 0)
    {
        mfFraction = 0.0f;
        return;
    }
    const float span = mpKeys[muIndex] - mpKeys[muIndex - 1];
    // With keys 10 and 20, x = 12 gives 0.8, so values 1 and 2 blend to 2 - 0.8 * 1 = 1.2.
    mfFraction = span != 0.0f ? (mpKeys[muIndex] - x) / span : 0.0f;
}

float CSequenceInterpolator::Interpolation(const float* values) const
{
    if (muIndex == 0)
        return values[0];
    return values[muIndex] - mfFraction * (values[muIndex] - values[muIndex - 1]);
}
