/*
 * Builds lights by type and turns colour and radius changes into the hardware state each light
 * carries. Setters write mState and then call MarkChanged, so LightManager knows the state has to
 * be loaded again. A light starts with one reference, its creator's, and RemoveRef deletes it with
 * the last.
 */
#include "engine/gfx/render/Light.h"

namespace Qorv {

const float Light::PSP_CONSTANTS[3] = {1.0f, 0.0f, 5.0f};

Light* Light::Create(uint32_t type)
{
    switch (type)
    {
        case LightType::kDirectional:
            return new DirectionalLight();
        case LightType::kPoint:
            return new PointLight();
        case LightType::kSpot:
            return new SpotLight();
        case LightType::kAmbient:
            return new AmbientLight();
        case LightType::kGlobalAmbient:
            return new GlobalAmbientLight();
        default:
            return nullptr;
    }
}

Light::Light(uint32_t type)
{
    mState.mbModified = true;
    mState.muType = type;
}

void Light::RemoveRef()
{
    if (--muRefCount == 0)
        delete this;
}

void Light::SetColor(const Color& color)
{
    mState.mColor = color;
    mState.mHardwareColor = color;
    MarkChanged();
}

void Light::SetSpecularColor(const Color& color)
{
    mState.mSpecularColor = color;
    MarkChanged();
}

void Light::_setAttenuation(float radius)
{
    // For radius 2, k2 is 5 / 4 = 1.25, which at distance 2 gives 1 / (1 + 1.25 * 4) = 1/6. The
    // radius must not be zero, since both other terms divide by it.
    mState.mfK0 = PSP_CONSTANTS[0];
    mState.mfK1 = PSP_CONSTANTS[1] / radius;
    mState.mfK2 = PSP_CONSTANTS[2] / (radius * radius);
    MarkChanged();
}

void PointLight::SetRadius(float radius)
{
    mfRadius = radius;
    mState.mfRange = radius;
    _setAttenuation(radius);
}

void SpotLight::SetFallOff(float distance)
{
    mfFallOff = distance;
    _setAttenuation(distance);
}

void AmbientLight::SetRadius(float radius)
{
    mfRadius = radius;
    mState.mfRange = radius;
    _setAttenuation(radius);
}

} // namespace Qorv
