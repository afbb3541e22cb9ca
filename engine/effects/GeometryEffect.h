#pragma once
// A copy of a mesh shown as part of an effect: placed in the effect's frame,
// moving along a direction, spinning about an axis or turned to the camera,
// coloured and scaled along cubic curves over its lifetime. The geometry
// effect manager owns all of them in a fixed pool of 128 and updates them
// from the last to the first.
#include <cstdint>

#include "engine/core/containers/GrowableArrayContiguous.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"

namespace Qorv {

class Camera;
class Frustum;
class RenderObject;
struct Sphere;
struct SfxParams;

struct GeomEffectParams
{
    enum : uint8_t
    {
        kFlagObjectWorldRelative = 0x80,
        kFlagCameraFacing = 0x40,
        kFlagMovementWorldRelative = 0x20,
        kFlagRotationAxisWorldRelative = 0x10,
    };

    // The four flag bits cleared, the others kept.
    void Clear();

    Vector3 mRotationAxis;
    Vector3 mMovementDirection;
    Vector3 mPosition;
    float mfStartTime = 0.0f;
    RenderObject* mpGeometry = nullptr;
    uint8_t muFlags = 0;
};

class GeometryEffect
{
public:
    enum EState : uint8_t
    {
        kEnabled = 0x80,
        kVisible = 0x40,
        kStarted = 0x20,
        kRedCurve = 0x10,
        kGreenCurve = 0x08,
        kBlueCurve = 0x04,
        kAlphaCurve = 0x02,
        kTimeScaleCurve = 0x01,
    };
    enum ETransform : uint8_t
    {
        kScaleXCurve = 0x80,
        kScaleYCurve = 0x40,
        kScaleZCurve = 0x20,
        kTransformChanged = 0x10,
        kCameraFacing = 0x08,
        kObjectWorldRelative = 0x04,
        kMovementWorldRelative = 0x02,
        kRotationAxisWorldRelative = 0x01,
    };

    GeometryEffect() = default;
    virtual ~GeometryEffect() { CleanUp(); }
    GeometryEffect(const GeometryEffect&) = delete;
    GeometryEffect& operator=(const GeometryEffect&) = delete;

    // False once the effect has ended.
    virtual bool Update(float dt);
    virtual void Draw(Camera* camera, Frustum* frustum);
    virtual void Kill() { mfLifespan = 0.0f; }
    virtual void SetColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    virtual void SetScale(float x, float y, float z);

    // Draws a clone of the object with this effect's world matrix; false when
    // there is nothing to clone or no memory for it.
    bool SetGeometry(RenderObject* source);
    void SetPosition(float x, float y, float z);
    void SetOffset(float x, float y, float z);
    void SetOrientation(const Quat& q);
    void SetColorCurveR(float c0, float c1, float c2, float c3) { _setColorCurve(0, kRedCurve, c0, c1, c2, c3); }
    void SetColorCurveG(float c0, float c1, float c2, float c3) { _setColorCurve(1, kGreenCurve, c0, c1, c2, c3); }
    void SetColorCurveB(float c0, float c1, float c2, float c3) { _setColorCurve(2, kBlueCurve, c0, c1, c2, c3); }
    void SetColorCurveA(float c0, float c1, float c2, float c3) { _setColorCurve(3, kAlphaCurve, c0, c1, c2, c3); }
    void SetScaleCurveX(float c0, float c1, float c2, float c3) { _setScaleCurve(0, kScaleXCurve, c0, c1, c2, c3); }
    void SetScaleCurveY(float c0, float c1, float c2, float c3) { _setScaleCurve(1, kScaleYCurve, c0, c1, c2, c3); }
    void SetScaleCurveZ(float c0, float c1, float c2, float c3) { _setScaleCurve(2, kScaleZCurve, c0, c1, c2, c3); }
    void SetTimeScaleCurve(float c0, float c1, float c2, float c3);
    void SetStartTime(float t) { mfStartTime = t; }
    void SetLifeSpan(float t) { mfLifespan = t; }
    void SetMovementSpeed(float s) { mfMovementSpeed = s; }
    void SetRotationSpeed(float s) { mfRotationSpeed = s; }
    void SetRotationAxis(float x, float y, float z) { mRotationAxis = Vector3(x, y, z); }
    void SetMovementFrequency(float f) { mfMovementFrequency = f == 0.0f ? 1.0f : f; }
    void SetMovementDirection(float x, float y, float z);
    void SetObjectIsWorldRelative(bool on) { _set(muTransform, kObjectWorldRelative, on); }
    void SetCameraFacing(bool on) { _set(muTransform, kCameraFacing, on); }
    void SetMovementDirectionIsWorldRelative(bool on) { _set(muTransform, kMovementWorldRelative, on); }
    void SetRotationAxisIsWorldRelative(bool on) { _set(muTransform, kRotationAxisWorldRelative, on); }
    void SetVisible(bool on) { _set(muState, kVisible, on); }
    void Enable() { muState |= kEnabled; }
    void Disable() { muState &= static_cast<uint8_t>(~kEnabled); }

    bool GetBoundingSphere(Sphere& sphere) const;
    void CleanUp();

    bool IsEnabled() const { return (muState & kEnabled) != 0; }
    bool IsStarted() const { return (muState & kStarted) != 0; }
    bool IsVisible() const { return (muState & kVisible) != 0; }
    const Matrix4& GetWorldMatrix() const { return mWorld; }
    const Vector3& GetScale() const { return mScale; }
    const uint8_t* GetColor() const { return maColor; }
    float GetMovementFrequency() const { return mfMovementFrequency; }
    float GetAge() const { return mfAge; }
    RenderObject* GetGeometry() const { return mpGeometry; }
    // Draws that reached the render object; render objects keep no draw queue yet.
    uint32_t GetDrawCount() const { return muDraws; }

private:
    static void _set(uint8_t& flags, uint8_t bit, bool on)
    {
        flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
    }
    void _setColorCurve(int channel, uint8_t flag, float c0, float c1, float c2, float c3);
    void _setScaleCurve(int axis, uint8_t flag, float c0, float c1, float c2, float c3);
    void _composeWorld();

    Matrix4 mWorld = Matrix4::IDENTITY;
    Matrix4 mPlacement = Matrix4::IDENTITY; // rotation and translation, without the scale
    Quat mOrientation;
    Vector3 mPosition;
    Vector3 mScale = Vector3(1.0f, 1.0f, 1.0f);
    Vector3 mOffset;
    Vector3 mTranslation;
    uint8_t maColor[4] = {255, 255, 255, 255};
    float mfAge = 0.0f;
    float mfLifespan = -1.0f;
    float mfBoundingRadius = 1.0f;
    RenderObject* mpGeometry = nullptr;
    float mfStartTime = 0.0f;
    float mafTimeScale[4] = {0.0f, 0.3333f, 0.6667f, 1.0f};
    float mafScaleCurves[3][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float mafColorCurves[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    Vector3 mMovementDirection;
    float mfMovementSpeed = 0.0f;
    float mfMovementFrequency = 0.0f;
    float mfDisplacement = 0.0f;
    Vector3 mRotationAxis = Vector3(0.0f, 1.0f, 0.0f);
    float mfRotationSpeed = 0.0f;
    uint8_t muState = 0;
    uint8_t muTransform = 0;
    uint32_t muDraws = 0;
};

class GeometryEffectManager
{
public:
    static constexpr uint32_t kMaxEffects = 128;

    static GeometryEffectManager* CreateInstance(); // a second call does nothing
    static GeometryEffectManager* GetInstance() { return spInstance; }
    static void DestroyInstance();

    // Null when the manager is disabled or all 128 are in use.
    GeometryEffect* AddGeometryEffect(const SfxParams& sfx, const GeomEffectParams& geom);
    void RemoveGeometryEffect(GeometryEffect* effect);
    bool DoesExist(const GeometryEffect* effect) const { return _find(effect) >= 0; }
    // Updates from the last effect to the first; true when one ended.
    bool Update(float dt);
    void Render(Camera* camera, Frustum* frustum);

    uint32_t GetActiveCount() const { return static_cast<uint32_t>(mActive.GetCount()); }
    uint32_t GetFreeCount() const { return muFreeCount; }
    void SetEnabled(bool on) { mbEnabled = on; }

private:
    GeometryEffectManager();
    ~GeometryEffectManager();
    GeometryEffectManager(const GeometryEffectManager&) = delete;
    GeometryEffectManager& operator=(const GeometryEffectManager&) = delete;

    int32_t _find(const GeometryEffect* effect) const;
    void _erase(int32_t at);

    GrowableArrayContiguous<GeometryEffect*> mActive;
    GeometryEffect* mpPool = nullptr;
    uint16_t mauFree[kMaxEffects];
    uint32_t muFreeCount = 0;
    bool mbEnabled = true;

    static GeometryEffectManager* spInstance;
};

} // namespace Qorv
