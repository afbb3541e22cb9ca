/*
 * Fills and clears the parameter sets of an effect component; the type must be set before the
 * parameters, since setting it clears them.
 */
#include "engine/effects/EffectComponent.h"

namespace Qorv {

EffectComponent::EffectComponent()
{
    mCommon.Clear();
    mParticle.Clear();
    mSprite.Clear();
    mGeometry.Clear();
}

void EffectComponent::unref()
{
    // The count starts at 0, so a holder must call ref() before its unref().
    if (--miRefCount <= 0)
        delete this;
}

void EffectComponent::SetEffectType(EffectType type)
{
    meType = type;
    mCommon.Clear();
    if (type == kEffectParticleSystem)
        mParticle.Clear();
    else if (type == kEffectSprite)
        mSprite.Clear();
    else if (type == kEffectGeometry)
        mGeometry.Clear();
}

void EffectComponent::SetVisualScale(float low, float high)
{
    mCommon.mfScaleLow = low;
    mCommon.mfScaleHigh = high;
}

} // namespace Qorv
