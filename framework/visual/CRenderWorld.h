#pragma once
// The level render world: every enabled renderable in one of five render-phase
// lists, the level's render settings (engine world, sky dome, backdrop,
// background colour, fog, shadow light) and, per view, the cull of its objects
// and the fixed order in which phases, queue flushes, the static world,
// shadows, effects and the frame-buffer copy are drawn. The render system
// keeps one for the whole run; the level stream's "CRenderWorld" object fills
// that one. The view culled or drawn is RenderSys::uCurrentView.
//
// Registrations made while the world walks its lists wait in a pending list
// until the next WallClockUpdate. Main thread only.
#include <cstdint>

#include "engine/core/containers/LinkedList.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/memory/AllocationList.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderState.h"
#include "framework/visual/FadeWorldParams.h"

namespace Qorv {
class Camera;
class EffectsManager;
class PropertyList;
class RenderObject;
class RenderWorld;
class Raster;
class Texture;
} // namespace Qorv

class CRenderable;
class CSkydomeArchetype;
class LCamera;

class CRenderWorld
{
public:
    using RenderList = Qorv::LinkedList<CRenderable>;

    static constexpr unsigned int kNumPhases = 5;
    static constexpr unsigned int kNodeCount = 2000;
    // The backdrop is drawn with these clip distances, whatever the view's.
    static constexpr float kBackdropNear = 1.0f;
    static constexpr float kBackdropFar = 1000.0f;

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

    CRenderWorld();
    ~CRenderWorld();
    CRenderWorld(const CRenderWorld&) = delete;
    CRenderWorld& operator=(const CRenderWorld&) = delete;

    // Into the list of its phase, or the pending list while the world walks
    // its lists. Nothing happens (logged in debug builds) when the node pool
    // is used up, the phase is out of range or it is already registered.
    void RegisterObject(CRenderable* renderable);
    // Out of the list of its phase and out of the pending list.
    void UnRegisterObject(CRenderable* renderable);
    bool IsRegistered(const CRenderable* renderable) const;
    bool IsPending(const CRenderable* renderable) const;
    RenderList& GetRenderList(unsigned int phase) { return maLists[phase % kNumPhases]; }
    unsigned int GetCount(unsigned int phase) const { return phase < kNumPhases ? maLists[phase].GetCount() : 0; }
    unsigned int GetFreeNodes() const { return mNodePool.GetFreeCount(); }

    // Steps every renderable, then the pass installed after them (the shell's
    // pointer zones, which live on a higher floor).
    void WallClockUpdate(float dt);
    using WallClockPass = void (*)(float dt);
    static void SetPostWallClockPass(WallClockPass pass) { spfPostWallClockPass = pass; }
    void PreRenderUpdate(float dt);
    void EarlyUpdate(float dt);
    void Cull(LCamera& camera);
    void PerCameraPreRender(LCamera& camera);
    void Render(LCamera& camera);

    // Resolves the instance properties once the level's objects are read.
    int Link();
    // Applies the properties the level stream filled.
    bool PostStuff();
    // At a level flush: every list emptied, the level's assets forgotten (the
    // asset manager holds and releases them).
    void PurgeAllObjects(bool full);

    static float GetGlobalFarPlane() { return sfFarClipPlane; }
    float GetKillHeight() const { return mfKillHeight; }
    void SetKillHeight(float height) { mfKillHeight = height; }
    Qorv::RenderWorld* GetEngineWorld() const { return mpEngineWorld; }
    void SetEngineWorld(Qorv::RenderWorld* world) { mpEngineWorld = world; }
    void SetBackdrop(Qorv::RenderObject* backdrop) { mpBackdrop = backdrop; }
    void SetSkyDome(CSkydomeArchetype* dome) { mpSkyDome = dome; }
    CSkydomeArchetype* GetSkyDome() const { return mpSkyDome; }
    static const Qorv::FogState& GetFogState() { return sFogState; }

    // The level's properties, as the stream names them.
    Qorv::RenderWorld* mpEngineWorld = nullptr; // "Render World Asset"
    float mfKillHeight = -80.0f;                // "Kill Height"
    Qorv::Color mBackgroundColor{0, 0, 0, 0};   // "Background color"
    FadeWorldParams mFadeParams;  // "Use Object Size Ratio", "Object Cull/Fade Distance", "Object Fade Duration"
    int32_t miMaxPointLights = 2; // "Max Point Lights"
    bool mbFogEnable = true;
    int32_t miFogType = 0;
    Qorv::Color mFogColor{255, 255, 255, 255};
    float mfFogStart = 5.0f;
    float mfFogEnd = 1000.0f;
    float mfFogDensity = 0.5f;
    CSkydomeArchetype* mpSkyDome = nullptr;     // "Sky Dome"
    Qorv::Raster* mpBlobShadowRaster = nullptr; // "Blob Shadow Texture": a texture reference gives the raster
    Qorv::RenderObject* mpBackdrop = nullptr;   // "Level Backdrop"

    // Class-wide properties, shared by every record.
    static float sfFarClipPlane;
    static inline WallClockPass spfPostWallClockPass = nullptr;
    static bool sbBlurEnabled;
    static float sfBlurAmount;
    static float sfBlurFocusDistance;
    static Qorv::Texture* spBlurRampTexture;
    static float sfShadowLightYaw;   // degrees
    static float sfShadowLightPitch; // degrees

    static CRenderWorld* spCurrent; // the render system's world, or null

    // The placed "CRenderWorld" object: creating it gives the one world.
    static void InitPropertyList();
    static void* CreateOb();
    static bool StaticPostStuff(void* object);
    static Qorv::PropertyList sPropertyList;

private:
    using Node = RenderList::Node;
    template <class Call>
    void _walk(unsigned int firstPhase, unsigned int endPhase, Call call);
    void _drawPhase(unsigned int phase, unsigned int view);
    void _cullOne(CRenderable& renderable, unsigned int view, const Qorv::Camera& camera);
    void _flushPending();

    Qorv::EffectsManager* mpEffects = nullptr;
    Qorv::AllocationList<Node> mNodePool;
    RenderList maLists[kNumPhases];
    RenderList mPending;
    Qorv::Matrix4 mBackdropMatrix = Qorv::Matrix4::IDENTITY;
    uint8_t mbIterating = 0;
    // The next node of the walk in progress, moved on when it is unregistered.
    Node* mpWalkNext = nullptr;

    static Qorv::FogState sFogState;
};
