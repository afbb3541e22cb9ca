/*
 * Holds the state the sprite kinds share and the setters that fill it. Two flag bytes steer the
 * work: one tells which colour curves vary and how the sprite blends, the other which scale curves
 * vary, whether the transform is stale and whether depth is tested. A kind supplies Update and
 * Draw; its Update runs UpdateSprite, and its Draw can cull with isOutside, claim vertices and
 * pass them to drawClaimed.
 */
#pragma once
// Flat, textured parts of an effect. A sprite is placed in its effect's
// frame, ages, takes colour and scale from Bezier curves over its normalised
// age, pulses and fades out, and writes its vertices into the shared effects
// vertex buffer. Kinds (billboards, glares, decals, streaks) derive from it.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/gfx/device/RenderState.h"

namespace Qorv {

class Camera;
class Frustum;
class Texture;

class SpriteEffect
{
public:
    // A curve bit is set while the four points of its curve differ, so a constant curve leaves it
    // clear. kActive is raised by Enable and by UpdateSprite, and dropped when the lifespan has
    // run out.
    enum EStateFlag : uint8_t
    {
        kTimeScaleCurve = 0x01,
        kAlphaCurve = 0x02,
        kBlueCurve = 0x04,
        kGreenCurve = 0x08,
        kRedCurve = 0x10,
        kVisible = 0x20,
        kActive = 0x40,
        kColorAccum = 0x80,
    };
    enum ECurveFlag : uint8_t
    {
        kScaleXCurve = 0x80,
        kScaleYCurve = 0x40,
        kScaleZCurve = 0x20,
        kTransformChanged = 0x10,
        kDepthTest = 0x08,
    };

    explicit SpriteEffect(int type);
    // Virtual because SpriteManager destroys the kinds through this base, by a direct destructor
    // call in their slots.
    virtual ~SpriteEffect() { CleanUp(); }
    SpriteEffect(const SpriteEffect&) = delete;
    SpriteEffect& operator=(const SpriteEffect&) = delete;

    // False once the sprite has ended.
    virtual bool Update(float dt) = 0;
    virtual void Draw(Camera* camera, Frustum* frustum) = 0;
    // Nothing is removed here. The next UpdateSprite takes the normalised age as 1 and returns
    // false if the age is above 0 by then.
    virtual void Kill() { mfLifespan = 0.0f; }
    virtual void SetScale(float x, float y, float z);
    virtual void SetColor(float r, float g, float b, float a);

    void SetPosition(float x, float y, float z);
    void SetOffset(float x, float y, float z);
    void SetOrientation(const Quat& q);
    void SetDirection(float x, float y, float z);
    // The channel numbers index mafColor as red, green, blue, alpha, and the flag table in
    // UpdateSprite has the same order; a mismatch would run one channel's curve under another's
    // flag.
    void SetColorCurveR(float c0, float c1, float c2, float c3) { _setColorCurve(0, kRedCurve, c0, c1, c2, c3); }
    void SetColorCurveG(float c0, float c1, float c2, float c3) { _setColorCurve(1, kGreenCurve, c0, c1, c2, c3); }
    void SetColorCurveB(float c0, float c1, float c2, float c3) { _setColorCurve(2, kBlueCurve, c0, c1, c2, c3); }
    void SetColorCurveA(float c0, float c1, float c2, float c3) { _setColorCurve(3, kAlphaCurve, c0, c1, c2, c3); }
    void SetScaleCurveX(float c0, float c1, float c2, float c3) { _setScaleCurve(0, kScaleXCurve, c0, c1, c2, c3); }
    void SetScaleCurveY(float c0, float c1, float c2, float c3) { _setScaleCurve(1, kScaleYCurve, c0, c1, c2, c3); }
    void SetScaleCurveZ(float c0, float c1, float c2, float c3) { _setScaleCurve(2, kScaleZCurve, c0, c1, c2, c3); }
    void SetTimeScaleCurve(float c0, float c1, float c2, float c3);
    void SetColorAccum(bool on) { _setFlag(muState, kColorAccum, on); }
    void SetDepthTest(bool on) { _setFlag(muCurveFlags, kDepthTest, on); }
    // The pointer is stored without taking a reference here, so the texture has to stay alive
    // while the sprite can still draw.
    void SetTexture(Texture* texture) { mpTexture = texture; }
    void SetLifeSpan(float lifespan) { mfLifespan = lifespan; }
    void SetPulseFrequency(float frequency) { mfPulseFrequency = frequency; }
    void SetVisible(bool on) { _setFlag(muState, kVisible, on); }
    // Puts the factor back to 1, from where UpdateSprite counts it down to 0; a call in the middle
    // of a fade starts it over.
    void SetFadeOutTime(float time)
    {
        mfFadeOutTime = time;
        mfFadeFactor = 1.0f;
    }
    void SetInstanceGroup(uint8_t group) { muInstanceGroup = group; }
    void Enable() { muState |= kActive; }

    float GetFadeOutTime() const { return mfFadeOutTime; }
    int GetType() const { return miType; }
    uint8_t GetInstanceGroup() const { return muInstanceGroup; }
    bool IsActive() const { return (muState & kActive) != 0; }
    bool IsVisible() const { return (muState & kVisible) != 0; }
    const float* GetColor() const { return mafColor; }
    const Vector3& GetScale() const { return mScale; }
    const Vector3& GetWorldPosition() const { return mWorldPosition; }
    const Vector3& GetWorldDirection() const { return mWorldDirection; }
    float GetAge() const { return mfAge; }

    // The common update the kinds' Update runs.
    bool UpdateSprite(float dt);
    void SetupRenderState();
    void PopRenderState();
    void CleanUp() {}

protected:
    // Releases a claim of the shared buffer and draws its world-space
    // vertices with this sprite's render state.
    void drawClaimed(SfxVertexLocker& locker, unsigned count, PrimitiveType type = PRIMITIVE_TRIANGLES);
    // The bounding sphere lies wholly outside the frustum; without one nothing is culled.
    bool isOutside(Frustum* frustum) const;

    Vector3 mLocalPosition;
    Vector3 mScale = Vector3(1.0f, 1.0f, 1.0f);
    Vector3 mOffset;
    Vector3 mDirection = Vector3(0.0f, 1.0f, 0.0f);
    Vector3 mWorldPosition;
    Vector3 mWorldDirection = Vector3(0.0f, 1.0f, 0.0f);
    Quat mOrientation;
    float mafColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mfAge = 0.0f;
    // In the same unit as dt. A negative lifespan never runs out, and it skips the curves and the
    // fade.
    float mfLifespan = -1.0f;
    int32_t miType;
    Texture* mpTexture = nullptr;
    float mfBoundingRadius = 1.0f;
    // Members rather than locals, because the context is given their addresses and they must last
    // until PopRenderState.
    TextureStageState mStageState;
    BlendState mBlendState;
    DepthTestState mDepthState;
    WriteMaskState mWriteMaskState;
    float mfFadeOutTime = 0.0f;
    float mfFadeFactor = 0.0f;
    float mfBaseAlpha = 1.0f;
    // Evenly spaced points return the age almost unchanged: 0.5 gives 0.375 * 0.3333 + 0.375 *
    // 0.6667 + 0.125 = 0.5.
    float mafTimeScale[4] = {0.0f, 0.3333f, 0.6667f, 1.0f};
    float mafScaleCurves[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float mafColorCurves[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float mfPulseFrequency = -1.0f;
    uint8_t muState = 0;
    // The transform bit starts clear, so the world position and direction keep their initial
    // values until a placement setter is called and an update follows.
    uint8_t muCurveFlags = kDepthTest;
    uint8_t muInstanceGroup = 0;

private:
    static void _setFlag(uint8_t& flags, uint8_t bit, bool on)
    {
        flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
    }
    void _setColorCurve(int channel, uint8_t flag, float c0, float c1, float c2, float c3);
    void _setScaleCurve(int axis, uint8_t flag, float c0, float c1, float c2, float c3);
};

} // namespace Qorv
