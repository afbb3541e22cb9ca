#pragma once
// Reference-counted lights, each carrying the hardware light state it loads.
// Placed lights create and position them; light lists reference the ones
// chosen for a draw.
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/RenderState.h"

#include <cstdint>

namespace Qorv {

class Light
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    static constexpr uint32_t kChangedProperty = 0x1;
    // Numerators of the attenuation from a radius: k0 = 1, k1 = 0 / r, k2 = 5 / r^2,
    // so a light falls to 1/6 at its radius.
    static const float PSP_CONSTANTS[3];

    // Null for a type outside LightType or when memory runs out.
    static Light* Create(uint32_t type);

    virtual ~Light() = default;
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint32_t GetRefCount() const { return muRefCount; }

    uint32_t GetType() const { return mState.muType; }
    void SetColor(const Color& color);
    void SetSpecularColor(const Color& color);
    // Owners that write the state directly call this afterwards.
    void MarkChanged()
    {
        muChangeFlags |= kChangedProperty;
        mState.mbModified = true;
    }

    uint32_t muChangeFlags = 0;
    LightState mState;

protected:
    explicit Light(uint32_t type);
    // The attenuation coefficients for a fall-off radius.
    void _setAttenuation(float radius);

private:
    uint32_t muRefCount = 1;
};

class DirectionalLight : public Light
{
public:
    DirectionalLight() : Light(LightType::kDirectional) {}
};

class PointLight : public Light
{
public:
    PointLight() : Light(LightType::kPoint) { SetRadius(1.0f); }
    void SetRadius(float radius); // also the state's range
    float GetRadius() const { return mfRadius; }

private:
    float mfRadius = 1.0f;
};

class SpotLight : public Light
{
public:
    SpotLight() : Light(LightType::kSpot) { SetFallOff(1.0f); }
    void SetFallOff(float distance); // the state's range is left alone
    float GetFallOff() const { return mfFallOff; }

private:
    float mfFallOff = 1.0f;
};

class AmbientLight : public Light
{
public:
    AmbientLight() : Light(LightType::kAmbient) {}
    void SetRadius(float radius);
    float GetRadius() const { return mfRadius; }

private:
    float mfRadius = 1.0f;
};

class GlobalAmbientLight : public Light
{
public:
    GlobalAmbientLight() : Light(LightType::kGlobalAmbient) {}
};

} // namespace Qorv
