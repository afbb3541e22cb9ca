#pragma once
// The level's sun: a render object kept at a fixed direction and distance
// from the eye, a halo around it and a flare over the world, and a row of
// lens-flare sprites across the screen. How much of the halo, flare and lens
// flares shows follows the share of an occlusion shape that passed the depth
// test, measured per view by a query read back frames later.
#include <cstdint>

#include "engine/core/math/Matrix4.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CRenderable.h"

namespace Qorv {
class Camera;
class RenderObject;
class Sprite;
class SpriteBank;
class SpriteRenderer;
} // namespace Qorv

class CSun;

// The "Sun" memory token: what the sun creates is allocated with it.
Qorv::Memory::Token& SunMemToken();

// Draws the sun and its halo before the world.
class CSunPreWorld final : public CRenderable
{
public:
    QORV_TOKEN_NEW(&SunMemToken())
    explicit CSunPreWorld(CSun* owner) : mpOwner(owner) {}
    ~CSunPreWorld() = default;
    int GetRenderPhase() override { return 0; }
    void PerCameraPreRender(Qorv::Camera& camera) override;
    void Render() override;

private:
    CSun* mpOwner;
};

// Draws the flare after the world.
class CSunPostWorld final : public CRenderable
{
public:
    QORV_TOKEN_NEW(&SunMemToken())
    explicit CSunPostWorld(CSun* owner) : mpOwner(owner) {}
    ~CSunPostWorld() = default;
    int GetRenderPhase() override { return 4; }
    void Render() override;

private:
    CSun* mpOwner;
};

class CSun : public CNamedObject
{
public:
    static constexpr unsigned int kNumLensFlares = 5;
    static constexpr unsigned int kNumViews = 2;
    static constexpr unsigned int kMaxSprites = 12;
    static constexpr uint32_t kNoQuery = 0xFFFFFFFFu;
    enum : uint8_t
    {
        kFlagOwnsOccluder = 0x40,
        kFlagHidden = 0x80,
    };

    struct SLensFlare
    {
        int32_t miSpriteIndex = -1; // -1: no element
        float mfSize = 0.0f;
        float mfDistance = 0.0f; // 0 the view centre, 1 the sun
        Qorv::Color mColor = Qorv::Color(255, 255, 255, 255);
        Qorv::Sprite* mpSprite = nullptr;
    };
    struct SOcclusion
    {
        uint32_t muQuery = kNoQuery;
        float mfVisibility = 0.0f;
    };

    CSun();
    ~CSun() override;

    QORV_PLACEABLE_CLASS(CSun)
    QORV_CLASS_PROPERTY_LIST(CSun)

    static CSun* GetInstance() { return spInstance; }
    // The view (0 or 1) the next visibility computation and occlusion test are for.
    static void SetCurrentView(unsigned int view);
    static unsigned int GetCurrentView() { return suCurrentView; }
    static void RenderOcclusionTest();
    static void RenderLensFlare();

    void ComputeVisibility(Qorv::Camera& camera);
    void RenderPreWorld();
    void RenderPostWorld();
    // The remap of a query's raw fraction between the two thresholds.
    float VisibilityFromFraction(float fraction) const;
    // A finished query's raw fraction becomes the view's visibility.
    void TakeOcclusionResult(unsigned int view, float fraction);
    void DoOcclusionTest();

    bool IsHidden() const { return (muFlags & kFlagHidden) != 0; }
    float GetVisibility(unsigned int view) const { return maOcclusion[view].mfVisibility; }
    uint32_t GetQuery(unsigned int view) const { return maOcclusion[view].muQuery; }
    const Qorv::Matrix4& GetSunMatrix() const { return mSunMatrix; }
    const Qorv::Matrix4& GetViewSunMatrix() const { return mViewSunMatrix; }
    const Qorv::Matrix4& GetViewOccluderMatrix() const { return mViewOccluderMatrix; }
    const SLensFlare& GetLensFlare(unsigned int i) const { return maLensFlares[i]; }
    Qorv::RenderObject* GetOcclusionObject() const { return mpOcclusionObject; }
    Qorv::SpriteRenderer* GetSpriteRenderer() const { return mpSpriteRenderer; }
    CSunPreWorld* GetPreWorld() const { return mpPreWorld; }
    CSunPostWorld* GetPostWorld() const { return mpPostWorld; }
    uint8_t GetFlags() const { return muFlags; }

    // Where the lens-flare sprites come from; the placed "Sprite Bank"
    // object's bank when set. Without a bank the elements are plain squares
    // of their colour.
    Qorv::SpriteBank* mpSpriteBank = nullptr;

    Qorv::RenderObject* mpSunObject = nullptr;       // "Sun Render Object"
    Qorv::RenderObject* mpHaloObject = nullptr;      // "Sun Halo Render Object"
    Qorv::RenderObject* mpFlareObject = nullptr;     // "Sun Flare Render Object"
    Qorv::RenderObject* mpOcclusionObject = nullptr; // "Occlusion Test Geometry", or an owned copy
    void* mpSpriteBankObject = nullptr;              // "Sprite Bank"
    float mfYaw = 0.0f;                              // degrees in the stream, radians after init
    float mfPitch = 0.0f;
    float mfDistance = 0.0f;
    Qorv::Color mSunColor = Qorv::Color(255, 255, 255, 255);
    Qorv::Color mHaloColor = Qorv::Color(255, 255, 255, 255);
    Qorv::Color mFlareColor = Qorv::Color(255, 255, 255, 255);
    float mfOccluderScale = 1.0f;
    float mfFullyInView = 0.0f;
    float mfFullyOccluded = 0.0f;
    float mfViewportPadX = 0.0f;
    float mfViewportPadY = 0.0f;
    bool mbLensFlare = false;
    SLensFlare maLensFlares[kNumLensFlares];

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    Qorv::Matrix4 mSunMatrix;
    Qorv::Matrix4 mOccluderMatrix;
    Qorv::Matrix4 mViewSunMatrix;
    Qorv::Matrix4 mViewOccluderMatrix;
    CSunPreWorld* mpPreWorld = nullptr;
    CSunPostWorld* mpPostWorld = nullptr;
    Qorv::SpriteRenderer* mpSpriteRenderer = nullptr;
    uint8_t muFlags = 0;
    SOcclusion maOcclusion[kNumViews];

    static CSun* spInstance;
    static unsigned int suCurrentView;
};
