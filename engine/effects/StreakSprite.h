#pragma once
// A ribbon trailing a moving sprite: the last 20 world positions, drawn as a
// camera-facing strip through the newest of them that fades along its
// length. Also the lightning sprite's parameters, which no sprite uses.
#include <cstdint>

#include "engine/effects/SpriteEffect.h"

namespace Qorv {

class StreakSprite : public SpriteEffect
{
public:
    static constexpr int kHistory = 20;
    static constexpr int kMaxTailSegments = kHistory - 1;

    StreakSprite() : SpriteEffect(4) {}

    bool Update(float dt) override;
    void Draw(Camera* camera, Frustum* frustum) override;
    // Lives on 0.0333 s per tail segment so the tail can catch up.
    void Kill() override;

    void SetTailSegments(int n) { miTailSegments = n < kMaxTailSegments ? n : kMaxTailSegments; }
    int GetTailSegments() const { return miTailSegments; }
    int GetHead() const { return miHead; }
    const Vector3& GetHistory(int slot) const { return maHistory[slot]; }
    float GetBoundingRadius() const { return mfBoundingRadius; }
    float GetLifeSpan() const { return mfLifespan; }

private:
    int32_t miTailSegments = 0;
    Vector3 maHistory[kHistory];
    int32_t miHead = 0;
    bool mbFirstUpdate = true;
};

// Scratch tables of the streak draw, by history slot.
extern Vector3 gUp[StreakSprite::kHistory];
extern float gSegmentLength[StreakSprite::kHistory];

class LightningSprite
{
public:
    static constexpr int kMaxPoints = 11;

    void SetNumSegments(int n)
    {
        const int points = n + 1;
        miPoints = points < kMaxPoints ? points : kMaxPoints;
        mbPathChanged = true;
    }
    void SetSpread(float spread) { mfSpread = spread; }
    void SetSrc(const Vector3& source)
    {
        mSource = source;
        mbPathChanged = true;
    }
    void SetSrcOffset(const Vector3& offset)
    {
        mSourceOffset = offset;
        mbPathChanged = true;
    }
    void SetDstOffset(const Vector3& offset)
    {
        mDestinationOffset = offset;
        mbPathChanged = true;
    }
    void SetDstIsSrcRelative(bool on)
    {
        mbDestinationRelative = on;
        mbPathChanged = true;
    }
    void SetVTile(float tile) { mfVTile = tile; }

    int GetPointCount() const { return miPoints; }
    bool IsPathChanged() const { return mbPathChanged; }

private:
    int32_t miPoints = 0;
    float mfSpread = 1.0f;
    Vector3 mSourceOffset;
    Vector3 mDestinationOffset;
    Vector3 mSource;
    float mfVTile = 0.0f;
    bool mbDestinationRelative = false;
    bool mbPathChanged = false;
};

} // namespace Qorv
