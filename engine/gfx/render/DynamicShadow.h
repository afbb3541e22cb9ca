#pragma once
// A projected shadow under a moving object. Its casters (up to 8 render
// objects) are drawn flat into a small square raster by an orthographic
// camera looking along the light; its receivers are the world triangles a
// physics proxy collects under the object, drawn with the raster projected
// onto them. Rasters and receiver buffers are borrowed frame by frame from a
// fixed set of resources made at start-up (DynamicShadowResManager), so
// nothing is allocated per frame. Main thread, render-context lock held for
// the frame's work.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/render/Sphere.h"
#include "platform/gx/Gx.h"

namespace Qorv {

class Camera;
class DynamicShadowPhysicsInterface;
class RenderObject;
class VertexBuffer;

// One borrowable resource: a shadow raster and a receiver buffer.
struct ShadowRes
{
    VertexBuffer* mpReceivers = nullptr; // 3 vertices per triangle: position, colour, projected coordinate
    Vector3* mpReceiverPoints = nullptr; // the receivers' world positions, kept to re-project them
    uint32_t muRasterSize = 0;
    uint32_t muTriangles = 0;
    Gx::TexObj mTexture; // 8-bit intensity, clamped, bilinear
    uint8_t* mpTextureMemory = nullptr;
    uint32_t muInUse = 0;
};

class DynamicShadowResManager
{
public:
    static void Initialize();
    // count resources, all empty until InitializeRes; false when memory runs out.
    static bool Allocate(unsigned int count);
    // The raster of a resource; its receiver buffer is made at the first acquisition of any resource.
    static bool InitializeRes(unsigned int index, unsigned int rasterSize, unsigned int triangles);
    // The first free resource of the size holding the triangles; else, with
    // fallback, the first free one no larger; else null.
    static ShadowRes* AcquireRes(unsigned int rasterSize, unsigned int triangles, bool fallback);
    static void ReleaseRes(ShadowRes* resource);
    static void Shutdown();
    static unsigned int GetCount() { return suCount; }
    static ShadowRes* GetRes(unsigned int index) { return index < suCount ? &spResources[index] : nullptr; }

private:
    static bool _makeReceiverBuffers();

    static ShadowRes* spResources;
    static unsigned int suCount;
    static bool sbInitialized;
    static bool sbBuffersMade;
};

class DynamicShadow
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr unsigned int kMaxCasters = 8;
    static constexpr uint8_t kFlagEnabled = 0x80;
    static constexpr uint8_t kFlagMoveProxy = 0x20;
    static constexpr float kMaxProxySize = 12.0f;
    // A new or re-acquired shadow fades in, and rebuilds its receivers, over this many frames.
    static constexpr uint32_t kFadeInFrames = 10;

    DynamicShadow() = default;
    ~DynamicShadow();
    DynamicShadow(const DynamicShadow&) = delete;
    DynamicShadow& operator=(const DynamicShadow&) = delete;

    static bool PlatformIsSupported() { return true; }

    void Initialize(unsigned int rasterSize, unsigned int receiverCapacity);
    void SetProjectionLength(float length)
    {
        if (length > 0.0f)
            mfProjectionLength = length;
    }
    float GetProjectionLength() const { return mfProjectionLength; }
    // The mean of the casters' world positions; the origin without casters.
    void GetPosition(Vector3& out) const;
    bool AddShadowCaster(RenderObject* caster);
    bool RemoveShadowCaster(RenderObject* caster);
    void RemoveAllShadowCasters() { muCasterCount = 0; }
    bool HasShadowCaster(const RenderObject* caster) const;
    unsigned int GetCasterCount() const { return muCasterCount; }

    // Takes ownership; sizes the proxy from the casters' sphere.
    void SetPhysicsInterface(DynamicShadowPhysicsInterface* physics);
    DynamicShadowPhysicsInterface* GetPhysicsInterface() const { return mpPhysics; }
    // d of unit length, from the light into the scene. Needs the physics interface.
    void SetLightDirection(const Vector3& direction);
    // The shadow camera's look direction; stays at one address for the shadow's life.
    const Vector3& GetLightDirection() const;
    // n frames between redraws of the raster; 0 draws it once per enable or resource.
    void SetFrameSkip(unsigned int n)
    {
        muFrameSkip = n;
        muFrameCounter = n - 1;
    }
    unsigned int GetFrameSkip() const { return muFrameSkip; }
    void Enable()
    {
        muFlags |= kFlagEnabled;
        muFrameCounter = muFrameSkip - 1;
    }
    // Disables and deletes the physics interface.
    void Disable();
    bool IsEnabled() const { return (muFlags & kFlagEnabled) != 0; }
    void AcquireRes();
    void ReleaseRes();
    bool HasRes() const { return mpRes != nullptr; }
    const ShadowRes* GetRes() const { return mpRes; }
    void SetAlphaModifier(float alpha) { mfAlphaModifier = alpha; }
    float GetAlphaModifier() const { return mfAlphaModifier; }

    // Per simulation tick around the physics step.
    void PrePhysicsUpdate(float dt);
    void PostPhysicsUpdate();
    // Per frame after culling: camera, receivers and, as the frame skip says, the raster.
    void PostCullUpdate();
    // Draws the receivers in the current view.
    void Render();

    const Sphere& GetShadowSphere() const { return mShadowSphere; }
    float GetShadowAlpha() const { return mfShadowAlpha; }
    unsigned int GetReceiverCount() const { return muReceiverCount; }
    unsigned int GetFrameCounter() const { return muFrameCounter; }
    float GetProxySize() const { return mfProxySize; }
    const Vector3& GetProxyTarget() const { return mProxyTarget; }
    bool WillMoveProxy() const { return (muFlags & kFlagMoveProxy) != 0; }
    Camera* GetCamera() const { return mpCamera; }
    // Counters for tests and benchmarks: receiver rebuilds and raster draws since construction.
    unsigned int GetReceiverBuilds() const { return muReceiverBuilds; }
    unsigned int GetRasterDraws() const { return muRasterDraws; }

private:
    void _updateShadowSphere();
    void _updateShadowReceivers();
    void _writeReceivers();
    void _updateShadowRaster();
    void _setProxySize(float size);

    Vector3 mProxyTarget;
    Vector3 mLastProbePosition;
    Vector3 mProjectedFrom; // the camera position the receivers' coordinates were made for
    uint32_t muRasterSize = 0;
    uint32_t muReceiverCapacity = 0;
    float mfShadowAlpha = 1.0f;
    uint32_t muFrameCounter = 0;
    uint32_t muFrameSkip = 1;
    RenderObject* mapCasters[kMaxCasters] = {};
    uint32_t muCasterCount = 0;
    uint32_t muReceiverCount = 0;
    DynamicShadowPhysicsInterface* mpPhysics = nullptr;
    ShadowRes* mpRes = nullptr;
    Camera* mpCamera = nullptr;
    Sphere mShadowSphere;
    Color mShadowColor = Color(0, 0, 0, 255);
    float mfProxySize = 0.0f;
    float mfCameraBackOff = 5.0f;
    float mfProjectionLength = 10.0f;
    float mfAlphaModifier = 1.0f;
    float mfProjectedExtent = 0.0f;
    uint8_t muMaxAlpha = 127;
    uint8_t muFlags = 0;
    uint8_t muReceiverAlpha = 0;
    unsigned int muReceiverBuilds = 0;
    unsigned int muRasterDraws = 0;
};

} // namespace Qorv
