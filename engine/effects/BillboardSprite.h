#pragma once
// Single textured quads centred on the sprite: a billboard faces the camera or
// stands across its direction; a glare is a billboard whose size, brightness
// and texture turn follow its distance from the camera.
#include "engine/effects/SpriteEffect.h"

namespace Qorv {

// The visibility test installed in every glare: nothing hides a glare.
bool IsVisible(const Vector3& position);

class BillboardSprite : public SpriteEffect
{
public:
    BillboardSprite() : SpriteEffect(0) {}
    explicit BillboardSprite(int type) : SpriteEffect(type) {}

    bool Update(float dt) override;
    void Draw(Camera* camera, Frustum* frustum) override { BillboardDraw(camera, frustum); }

    void SetRotation(float radians) { mfRotation = radians; }
    void SetCameraFacing(bool on) { mbCameraFacing = on; }
    float GetWidth() const { return mfWidth; }
    float GetHeight() const { return mfHeight; }
    float GetRotation() const { return mfRotation; }

    // Writes the quad: two triangles of world-space vertices.
    void BillboardDraw(Camera* camera, Frustum* frustum);

protected:
    float mfWidth = 1.0f;
    float mfHeight = 1.0f;
    float mfRotation = 0.0f;
    bool mbCameraFacing = true;
};

class GlareSprite : public BillboardSprite
{
public:
    GlareSprite() : BillboardSprite(1) {}

    bool Update(float dt) override { return UpdateSprite(dt); }
    void Draw(Camera* camera, Frustum* frustum) override;
    void SetScale(float x, float y, float z) override;
    void SetColor(float r, float g, float b, float a) override;

    void SetDistanceScaleFactor(float f) { mfDistanceScaleFactor = f; }
    void SetDistanceFadeFactor(float f) { mfDistanceFadeFactor = f; }
    void SetDistanceRotationFactor(float f) { mfDistanceRotationFactor = f; }
    void SetMinGlareDistance(float d) { mfMinGlareDistance = d; }
    void SetBackfaceCull(bool on) { mbBackfaceCull = on; }
    void SetVisibilityTest(bool (*test)(const Vector3&)) { mpVisibilityTest = test; }

    // Sets size, alpha and texture turn for the camera's distance; false when
    // the glare is not to be drawn.
    bool UpdateDistance(Camera* camera);

private:
    bool (*mpVisibilityTest)(const Vector3&) = &Qorv::IsVisible;
    float mfDistanceScaleFactor = 1.0f;
    float mfDistanceFadeFactor = 1.0f;
    float mfDistanceRotationFactor = 1.0f;
    float mfMinGlareDistance = 0.0f;
    float mfGlareAlpha = 1.0f;
    float mfGlareWidth = 1.0f;
    float mfGlareHeight = 1.0f;
    bool mbBackfaceCull = false;
};

} // namespace Qorv
