#pragma once
// A projected shadow of shadow-caster render objects. Not every platform
// supports them (PlatformIsSupported).
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {
class RenderObject;
}

class CDynamicShadow
{
public:
    static constexpr unsigned int kMaxCasters = 4;

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

    CDynamicShadow() = default;
    virtual ~CDynamicShadow() = default;
    CDynamicShadow(const CDynamicShadow&) = delete;
    CDynamicShadow& operator=(const CDynamicShadow&) = delete;

    static bool PlatformIsSupported() { return sbSupported; }
    // Per tick, before the physics poll.
    static void PrePhysicsUpdate(float dt);

    void Initialize(unsigned int size, unsigned int distance)
    {
        muSize = size;
        muDistance = distance;
    }
    // False when the caster table is full.
    bool AddShadowCaster(Qorv::RenderObject* caster);
    void RemoveShadowCaster(Qorv::RenderObject* caster);
    bool HasShadowCaster(const Qorv::RenderObject* caster) const;
    void SetFrameSkip(unsigned int frames) { muFrameSkip = frames; }
    unsigned int GetFrameSkip() const { return muFrameSkip; }
    void Enable() { mbEnabled = true; }
    void Disable() { mbEnabled = false; }
    bool IsEnabled() const { return mbEnabled; }
    void SetAlphaMod(float alpha) { mfAlpha = alpha; } // 0 to 1
    float GetAlphaMod() const { return mfAlpha; }

    static bool sbSupported; // tests may turn support off

private:
    Qorv::RenderObject* mapCasters[kMaxCasters] = {};
    unsigned int muSize = 0;
    unsigned int muDistance = 0;
    unsigned int muFrameSkip = 0;
    float mfAlpha = 1.0f;
    bool mbEnabled = false;
};
