#pragma once
// Particles drawn as camera-facing streaks from where they were one update
// ago to where they are, in the shared effects vertex buffer: a triangle per
// particle (type 0) or a quad (type 1).
#include <cstdint>

#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SfxVertexBuffer.h"

namespace Qorv {

enum StreakType : uint32_t
{
    kStreakTriangle = 0,
    kStreakQuad = 1,
};

class StreakParticle : public ParticleSystem
{
public:
    StreakParticle(unsigned rate, float lifetime, float lifespan, Texture* texture, float ringScale);

    bool Update(float dt) override;
    void Draw(Camera* camera, Frustum* frustum) override;
    float GetMaxParticleSize() const override;

    void SetStreakType(StreakType type) { meType = type; }
    void SetLineWidth(float width) { mfLineWidth = width; }
    void SetTailFade(float fade) { mfTailFade = fade; }
    void SetStretch(bool stretch) { mbStretch = stretch; }
    unsigned GetVerticesPerParticle() const { return meType == kStreakQuad ? 6u : 3u; }

    // The streaks of the live particles, newest first, for a camera looking along at.
    void WriteStreaks(SfxVertex* out, const Vector3& at, const Vector3& base) const;

private:
    StreakType meType = kStreakTriangle;
    float mfLineWidth = 1.0f;
    float mfTailFade = 1.0f;
    bool mbFirstUpdate = true;
    bool mbStretch = true;
};

} // namespace Qorv
