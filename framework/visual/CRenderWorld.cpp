/*
 * Keeps the level's renderables in phase lists, steps them, culls them for each view and draws
 * them in a fixed order. RegisterObject and UnRegisterObject change the lists, and _walk visits
 * them. Cull leaves its verdict in each renderable's flags for the current view;
 * PerCameraPreRender and Render read it, so Cull has to come first for that view. Level data takes
 * another path: the property list fills the world that spCurrent points to, PostStuff passes its
 * settings on to the shadow, blur and fog state, Link resolves the sky dome, and PurgeAllObjects
 * empties the lists and drops the assets.
 */
#include "framework/visual/CRenderWorld.h"

#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "engine/core/system/CallTrace.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteParticle.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/gfx/device/DepthBlur.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderWorld.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/view/Camera.h"
#include "framework/camera/LCamera.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CLightingStrategy.h"
#include "framework/visual/CRenderable.h"
#include "framework/visual/CSkydomeArchetype.h"
#include "framework/visual/DynamicShadowManager.h"
#include "framework/visual/FadeSystem.h"
#include "framework/visual/ShadowBlobManager.h"
#include "platform/Log.h"

#include <cmath>
#include <cstddef>

using Qorv::CallTrace::Record;

CRenderWorld* CRenderWorld::spCurrent = nullptr;
// These values are the defaults until a level's properties overwrite them. They are static, and
// PurgeAllObjects leaves them as they are.
float CRenderWorld::sfFarClipPlane = 70.0f;
bool CRenderWorld::sbBlurEnabled = false;
float CRenderWorld::sfBlurAmount = 0.3f;
float CRenderWorld::sfBlurFocusDistance = 0.95f;
Qorv::Texture* CRenderWorld::spBlurRampTexture = nullptr;
float CRenderWorld::sfShadowLightYaw = 0.0f;
float CRenderWorld::sfShadowLightPitch = 45.0f;
Qorv::FogState CRenderWorld::sFogState;

QORV_REGISTER_CLASS(CRenderWorld, CRenderWorld::CreateOb, CRenderWorld::StaticPostStuff)
QORV_REGISTER_PROPERTY_LIST(CRenderWorld)

namespace {
// The rendered-after queue has its own mask and is left out here, because Render draws it last,
// over the frame-buffer copy.
constexpr unsigned int kFlushMask = Qorv::MeshRenderer::kMaskOpaque | Qorv::MeshRenderer::kMaskTransparent;

// Draws the masked queues; with no render context they are only emptied.
void RenderQueued(unsigned int mask)
{
    Record("MeshRenderer::RenderQueued", static_cast<int>(mask));
    if (Qorv::RenderContext::GetCurrent())
    {
        Qorv::MeshRenderer::RenderQueued(mask, Qorv::MeshRenderer::ObjectLoop);
        return;
    }
    // Bit n of the mask stands for queue n, so a mask of 5 empties queues 0 and 2. Without this
    // the entries would stay queued when there is no context to draw with.
    for (unsigned int mode = 0; mode < Qorv::MeshRenderer::kNumQueues; ++mode)
        if (mask & (1u << mode))
            Qorv::MeshRenderer::FlushQueue(static_cast<Qorv::SurfaceShader::RenderMode>(mode));
}

void Flush()
{
    RenderQueued(kFlushMask);
}

void LightingOff()
{
    Record("LightManager::EnableLighting", 0);
    Qorv::LightManager::EnableLighting(false);
}

// The list is built on the first call and then reused by every Render, so it is not made anew for
// each view.
Qorv::LightList& worldLights()
{
    static Qorv::LightList sList;
    return sList;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CRenderWorld::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    l.AddNewAssetProperty("Render World Asset", offsetof(CRenderWorld, mpEngineWorld), "RENDERWORLD");
    l.AddNewProperty(kPropertyTypeFloat, "Kill Height", offsetof(CRenderWorld, mfKillHeight));
    l.AddNewProperty(kPropertyTypeColor, "Background color", offsetof(CRenderWorld, mBackgroundColor));
    // The list needs offsets from the start of CRenderWorld, so each fade property adds its offset
    // within FadeWorldParams to that of mFadeParams.
    const size_t fade = offsetof(CRenderWorld, mFadeParams);
    l.AddNewProperty(kPropertyTypeBool, "Use Object Size Ratio",
                     fade + offsetof(FadeWorldParams, mbUseObjectSizeRatio));
    l.AddNewProperty(kPropertyTypeFloat, "Object Cull Distance", fade + offsetof(FadeWorldParams, mfCullDistance));
    l.AddNewProperty(kPropertyTypeFloat, "Object Fade Distance", fade + offsetof(FadeWorldParams, mfFadeDistance));
    l.AddNewProperty(kPropertyTypeFloat, "Object Fade Duration", fade + offsetof(FadeWorldParams, mfFadeDuration));
    l.AddNewProperty(kPropertyTypeInt, "Max Point Lights", offsetof(CRenderWorld, miMaxPointLights));
    l.AddNewProperty(kPropertyTypeBool, "Fog Enable", offsetof(CRenderWorld, mbFogEnable));
    // Kept but not used: fog is drawn the same whatever its kind.
    l.AddNewEnumProperty("Fog Type", offsetof(CRenderWorld, miFogType), Qorv::PropertyValues::Range(0, 2));
    l.AddNewProperty(kPropertyTypeColor, "Fog color", offsetof(CRenderWorld, mFogColor));
    l.AddNewProperty(kPropertyTypeFloat, "Fog Start Distance", offsetof(CRenderWorld, mfFogStart));
    l.AddNewProperty(kPropertyTypeFloat, "Fog End Distance", offsetof(CRenderWorld, mfFogEnd));
    l.AddNewProperty(kPropertyTypeFloat, "Fog Density", offsetof(CRenderWorld, mfFogDensity));
    l.AddNewProperty(kPropertyTypeInstance, "Sky Dome", offsetof(CRenderWorld, mpSkyDome));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Sky Dome", CSkydomeArchetype::s_ClassInfo.GetName());
    l.AddNewAssetProperty("Blob Shadow Texture", offsetof(CRenderWorld, mpBlobShadowRaster), "TEXTUREREF");
    l.AddNewAssetProperty("Level Backdrop", offsetof(CRenderWorld, mpBackdrop), "RENDEROB");
    // From here on the properties are static members, which have no offset in the object, so they
    // are bound by address.
    l.AddNewPropertyAt(kPropertyTypeFloat, "Far Clip Plane", &sfFarClipPlane);
    l.AddNewPropertyAt(kPropertyTypeBool, "Blur Enabled", &sbBlurEnabled);
    l.AddNewPropertyAt(kPropertyTypeFloat, "Blur Amount", &sfBlurAmount);
    l.AddNewPropertyAt(kPropertyTypeFloat, "Blur Focus Distance", &sfBlurFocusDistance);
    l.AddNewAssetPropertyAt("Blur Ramp Texture", &spBlurRampTexture, "TEXTUREREF");
    l.AddNewPropertyAt(kPropertyTypeFloat, "Shadow Light Source Yaw", &sfShadowLightYaw);
    l.AddNewPropertyAt(kPropertyTypeFloat, "Shadow Light Source Pitch", &sfShadowLightPitch);
}
#pragma GCC diagnostic pop

void* CRenderWorld::CreateOb()
{
    // Nothing is allocated: the stream's object is the world that already exists, and its
    // properties are written over that one. The result is null when no world has been constructed.
    return spCurrent;
}

bool CRenderWorld::StaticPostStuff(void* object)
{
    // CreateOb may have given null; that is reported as a failure without calling PostStuff.
    return object && static_cast<CRenderWorld*>(object)->PostStuff();
}

CRenderWorld::CRenderWorld() : mNodePool(kNodeCount, &Qorv::Memory::NewToken)
{
    mpEffects = Qorv::EffectsManager::CreateInstance(CRenderable::kNumViews);
    // The phase lists share one pool, so kNodeCount limits the five of them together, not each
    // one. mPending is not given this pool.
    for (RenderList& list : maLists)
        list.SetNodePool(&mNodePool);
    spCurrent = this;
}

CRenderWorld::~CRenderWorld()
{
    for (RenderList& list : maLists)
        list.Clear();
    mPending.Clear();
    // A world constructed later has already replaced spCurrent, and destroying this one must not
    // clear that pointer.
    if (spCurrent == this)
        spCurrent = nullptr;
}

void CRenderWorld::RegisterObject(CRenderable* renderable)
{
    // Checking both kinds of list keeps a renderable from being entered twice, which would step
    // and draw it twice a frame.
    if (!renderable || IsRegistered(renderable) || IsPending(renderable))
        return;
    // The phase is not looked at yet. It is read and checked when _flushPending registers the
    // renderable again.
    if (mbIterating)
    {
        if (!mPending.PushBack(renderable))
            Qorv::Log::Debug("CRenderWorld", "no node for a pending renderable");
        return;
    }
    const int phase = renderable->GetRenderPhase();
    // Phases 0 to 4 are valid. The check has to come before the indexing below, as GetRenderPhase
    // returns a signed value that may be negative.
    if (phase < 0 || phase >= static_cast<int>(kNumPhases))
    {
        Qorv::Log::Debug("CRenderWorld", "render phase %d is out of range", phase);
        return;
    }
    if (!maLists[phase].PushBack(renderable))
        Qorv::Log::Debug("CRenderWorld", "all %u render nodes are in use", kNodeCount);
}

void CRenderWorld::UnRegisterObject(CRenderable* renderable)
{
    // A renderable that goes before the next wall-clock update must not wait
    // in the pending list.
    if (Node* pending = mPending.Find(renderable))
    {
        if (pending == mpWalkNext)
            mpWalkNext = RenderList::GetNext(pending);
        mPending.Remove(pending);
    }
    // Only the list of the phase reported now is searched, so a renderable must report the same
    // phase here as when it was registered. To change phase it has to be unregistered first.
    const int phase = renderable ? renderable->GetRenderPhase() : -1;
    if (phase < 0 || phase >= static_cast<int>(kNumPhases))
        return;
    if (Node* node = maLists[phase].Find(renderable))
    {
        // The walk would otherwise go on from a removed node. If A's call unregisters B, which is
        // next, mpWalkNext moves to C before B's node is removed.
        if (node == mpWalkNext)
            mpWalkNext = RenderList::GetNext(node);
        maLists[phase].Remove(node);
    }
}

bool CRenderWorld::IsRegistered(const CRenderable* renderable) const
{
    for (const RenderList& list : maLists)
        if (list.Find(renderable))
            return true;
    return false;
}

bool CRenderWorld::IsPending(const CRenderable* renderable) const
{
    return mPending.Find(renderable) != nullptr;
}

// A call may unregister the renderable it is given or any other one; the walk
// keeps its next node valid through UnRegisterObject.
template <class Call>
void CRenderWorld::_walk(unsigned int firstPhase, unsigned int endPhase, Call call)
{
    // There is one mpWalkNext for the whole world, so a walk started from within a call overwrites
    // it. The outer value is kept here and put back at the end.
    Node* const outer = mpWalkNext;
    // The end phase is not included: 0 and kNumPhases cover every list, while 3 and 4 cover phase
    // 3 alone.
    for (unsigned int phase = firstPhase; phase < endPhase; ++phase)
        for (Node* node = maLists[phase].GetHead(); node; node = mpWalkNext)
        {
            // The successor is taken before the call, because the call may unregister its own
            // renderable and the node can't be read after that.
            mpWalkNext = RenderList::GetNext(node);
            call(*node->data);
        }
    mpWalkNext = outer;
}

void CRenderWorld::_flushPending()
{
    // mbIterating must be 0 here. While it is set, RegisterObject would put each renderable back
    // in the pending list and this loop would not end.
    while (Node* node = mPending.GetHead())
    {
        CRenderable* renderable = node->data;
        // The node goes first, as RegisterObject ignores a renderable that is still pending. The
        // pointer was copied above because the node can't be used after its removal.
        mPending.Remove(node);
        RegisterObject(renderable);
    }
}

void CRenderWorld::WallClockUpdate(float dt)
{
    // Done before the flag is set, so renderables that were waiting join their lists and get this
    // same update.
    _flushPending();
    mbIterating = 1;
    _walk(0, kNumPhases, [dt](CRenderable& r) { r.WallClockUpdate(dt); });
    mbIterating = 0;
    // The flag is already clear, so what this pass registers goes straight into the phase lists.
    if (spfPostWallClockPass)
        spfPostWallClockPass(dt);
}

void CRenderWorld::PreRenderUpdate(float dt)
{
    mbIterating = 1;
    _walk(0, kNumPhases, [dt](CRenderable& r) { r.PreRenderUpdate(dt); });
    mbIterating = 0;
    // With a dt of 0 the renderables are still called, but the effects stand still.
    if (dt > 0.0f && mpEffects)
        mpEffects->UpdateEffects(dt);
}

void CRenderWorld::EarlyUpdate(float dt)
{
    mbIterating = 1;
    _walk(0, kNumPhases, [dt](CRenderable& r) { r.EarlyUpdate(dt); });
    mbIterating = 0;
    if (mpSkyDome)
        mpSkyDome->Update(dt);
}

void CRenderWorld::Cull(LCamera& lcamera)
{
    const unsigned int view = RenderSys::uCurrentView;
    // The view indexes mauViewFlags in every renderable, so one out of range must stop here.
    if (view >= CRenderable::kNumViews)
        return;
    Qorv::Camera& camera = *lcamera.GetEngineCamera();
    // The sector cull and the sphere tests below work from this camera's frustum, so it is brought
    // up to date first.
    camera.ComputeFrustum();
    if (mpEngineWorld)
        mpEngineWorld->CullSectors(&camera);
    _walk(0, kNumPhases, [this, view, &camera](CRenderable& r) { _cullOne(r, view, camera); });
}

// Gives a renderable one of three states for the view: outside the frustum, visible, or neither
// when it is inside but faded out entirely. The view flags hold this for one view, while
// kRenderVisible sums up all views of the frame.
void CRenderWorld::_cullOne(CRenderable& r, unsigned int view, const Qorv::Camera& camera)
{
    // Cleared for the first view only, so that later views add to the result. An object seen in
    // view 0 but outside view 1 keeps kRenderVisible, and so the first view has to be culled
    // first.
    if (RenderSys::IsFirstView())
        r.muRenderFlags &= ~CRenderable::kRenderVisible;
    uint8_t& viewFlags = r.mauViewFlags[view];
    Qorv::Sphere sphere;
    // A renderable that opts out of the test, or has no bounding sphere to give, is never culled
    // by the frustum. It goes on to the fade, which can still hide it.
    if (!(r.muRenderFlags & CRenderable::kRenderNoFrustumTest) && r.GetBoundingSphere(sphere) &&
        camera.GetFrustum().TestSphere(sphere) == Qorv::Frustum::Outside)
    {
        viewFlags = static_cast<uint8_t>((viewFlags | CRenderable::kViewOutsideFrustum) & ~CRenderable::kViewVisible);
    }
    else if (FadeSystem::CalculateObjectFade(&r, camera) != 0.0f) // for RenderSys::uCurrentView
    {
        viewFlags = static_cast<uint8_t>((viewFlags | CRenderable::kViewVisible) & ~CRenderable::kViewOutsideFrustum);
        r.muRenderFlags |= CRenderable::kRenderVisible;
    }
    else
    {
        viewFlags &= static_cast<uint8_t>(~(CRenderable::kViewVisible | CRenderable::kViewOutsideFrustum));
    }
    // Called in all three cases, so a renderable's PostCull can't take for granted that it is
    // visible.
    r.PostCull(camera);
}

void CRenderWorld::PerCameraPreRender(LCamera& lcamera)
{
    const unsigned int view = RenderSys::uCurrentView;
    if (view >= CRenderable::kNumViews)
        return;
    Qorv::Camera& camera = *lcamera.GetEngineCamera();
    mbIterating = 1;
    _walk(0, kNumPhases, [view, &camera](CRenderable& r) {
        // This flag comes from Cull for the same view. Without that call it would still hold an
        // earlier frame's result.
        if (r.mauViewFlags[view] & CRenderable::kViewVisible)
            r.PerCameraPreRender(camera);
    });
    mbIterating = 0;
}

void CRenderWorld::_drawPhase(unsigned int phase, unsigned int view)
{
    Record("CRenderWorld::DrawPhase", static_cast<int>(phase));
    _walk(phase, phase + 1, [view](CRenderable& r) {
        if (r.mauViewFlags[view] & CRenderable::kViewVisible)
            r.Render();
    });
}

// Draws one view. Drawing a renderable may only queue its meshes, so the flushes between the steps
// are what fix the order on screen; moving one changes what is drawn over what. The camera must
// have been begun by the caller, as the backdrop step ends it and begins it again.
void CRenderWorld::Render(LCamera& lcamera)
{
    const unsigned int view = RenderSys::uCurrentView;
    if (view >= CRenderable::kNumViews)
        return;
    Qorv::Camera& camera = *lcamera.GetEngineCamera();
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    camera.ComputeFrustum();
    if (mpSkyDome)
    {
        Record("CSkydomeArchetype::Render");
        mpSkyDome->Render(lcamera);
    }
    Record("RenderContext::SetFogState");
    // The context gets the address of the static state that PostStuff fills, set before phase 0 so
    // that the level's fog applies from there on.
    if (context)
        context->SetFogState(&sFogState);
    _drawPhase(0, view);
    if (mpBackdrop)
    {
        // Whatever the view's clip distances, the backdrop is drawn between
        // fixed ones, then the view's come back.
        Record("LCamera::End");
        lcamera.End();
        // The view's own distances are saved before they are replaced, since the camera is the
        // only place they are read from.
        const float nearClip = camera.GetClipPlane(Qorv::Camera::Near);
        const float farClip = camera.GetClipPlane(Qorv::Camera::Far);
        lcamera.SetNearClipPlane(kBackdropNear);
        lcamera.SetFarClipPlane(kBackdropFar);
        Record("LCamera::Begin", static_cast<int>(kBackdropNear), static_cast<int>(kBackdropFar));
        lcamera.Begin();
        Record("Backdrop::Render");
        mpBackdrop->Render();
        // The backdrop's queued meshes have to be drawn before the camera ends, or they would come
        // out with the view's clip distances instead of the fixed ones.
        Flush();
        Record("LCamera::End");
        lcamera.End();
        lcamera.SetNearClipPlane(nearClip);
        lcamera.SetFarClipPlane(farClip);
        Record("LCamera::Begin", static_cast<int>(nearClip), static_cast<int>(farClip));
        lcamera.Begin();
    }
    Flush();
    if (mpEngineWorld)
    {
        Record("CLightingStrategy::SetupWorldLighting");
        CLightingStrategy::SetupWorldLighting(worldLights());
        // Every view is culled before any is drawn, and the sectors keep one
        // cull state: this view's is worked out again from its own camera, or
        // a split screen would draw each view's world as the last view sees it.
        mpEngineWorld->CullSectors(&camera);
        Record("RenderWorld::Render");
        if (context)
            mpEngineWorld->Render();
    }
    LightingOff();
    // Stays set until phase 4 is done, so registrations made by the hook and the blob shadows
    // between the phases wait as well.
    mbIterating = 1;
    _drawPhase(1, view);
    _drawPhase(2, view);
    Record("GameSpecific::PreRenderQueued");
    // Runs ahead of the flush, so meshes that the hook queues are drawn together with those of
    // phases 1 and 2.
    GameSpecific::PreRenderQueued();
    Flush();
    LightingOff();
    Record("ShadowBlobManager::Render");
    // The queues have just been emptied, so the blobs are drawn after the world and phases 1 and
    // 2, and before phases 3 and 4.
    ShadowBlobManager::Render();
    _drawPhase(3, view);
    // Without this flush the meshes of phases 3 and 4 would share the queues, and phase 4 would no
    // longer be sure to come after phase 3.
    Flush();
    _drawPhase(4, view);
    mbIterating = 0;
    Flush();
    Record("EffectsManager::RenderEffects", static_cast<int>(view));
    if (mpEffects)
        mpEffects->RenderEffects(&camera, view);
    Flush();
    // The frame so far is copied here for the shimmer and the post effects;
    // the rendered-after queue draws over the copy.
    Record("OffscreenBufferManager::UpdateFrameBufferCopy");
    if (context)
        Qorv::OffscreenBufferManager::UpdateFrameBufferCopy();
    RenderQueued(Qorv::MeshRenderer::kMaskRenderedAfter);
    Record("RenderContext::SetDefaultFogState");
    // Puts the default back, so the level's fog does not stay on the context for whatever is drawn
    // after this view.
    if (context)
        context->SetDefaultFogState();
}

int CRenderWorld::Link()
{
    // Has to come before the class check, which needs mpSkyDome to be resolved to an object.
    Qorv::InstancePropertyLinker::LinkObject(this);
    // Level data may name an object of any class as the sky dome.
    CSkydomeArchetype* dome = ObjectReferenceAs<CSkydomeArchetype>(mpSkyDome);
    if (mpSkyDome && !dome)
        Qorv::Log::Warning("CRenderWorld", "\"Sky Dome\" names no sky dome: none is drawn");
    // An object of the wrong class becomes null here. EarlyUpdate and Render test only for null
    // before they call it as a sky dome.
    mpSkyDome = dome;
    FadeSystem::InitWorld(); // the fade system takes this world's fade duration
    return 0;
}

bool CRenderWorld::PostStuff()
{
    sFogState.mbModified = true;
    // The fog properties are copied, not shared, so changing mbFogEnable or its companions later
    // has no effect until PostStuff runs again.
    sFogState.mbEnabled = mbFogEnable;
    sFogState.muType = static_cast<uint32_t>(miFogType);
    sFogState.mfStart = mfFogStart;
    sFogState.mfEnd = mfFogEnd;
    sFogState.mfDensity = mfFogDensity;
    sFogState.mColor = mFogColor;
    if (mpBackdrop)
    {
        mpBackdrop->SetMatrix(&mBackdropMatrix);
        mpBackdrop->SetRenderFlags(0);
    }
    ShadowBlobManager::Init();
    ShadowBlobManager::SetTexture(mpBlobShadowRaster);
    Qorv::DepthBlur::SetEnabled(sbBlurEnabled);
    Qorv::DepthBlur::SetAmount(sfBlurAmount);
    Qorv::DepthBlur::SetFocusDistance(sfBlurFocusDistance);
    // The ramp is optional, and a texture may have no raster. In either case the plain focus
    // distance set above stands.
    if (spBlurRampTexture && spBlurRampTexture->GetRaster())
        Qorv::DepthBlur::SetFocusDistanceFromRaster(spBlurRampTexture->GetRaster());
    // The ramp is only a source for the blur's focus curve; the record does
    // not keep it.
    spBlurRampTexture = nullptr;
    const float yaw = sfShadowLightYaw * Qorv::kRadiansPerDegreeShort;
    const float pitch = sfShadowLightPitch * Qorv::kRadiansPerDegreeShort;
    // The angles become a unit vector that points from the light into the scene. The defaults, yaw
    // 0 and pitch 45, give about (0, -0.71, -0.71), and a pitch of 90 points straight down
    // whatever the yaw.
    DynamicShadowManager::SetLightDirection(
        Qorv::Vector3(-(std::cos(pitch) * std::sin(yaw)), -std::sin(pitch), -(std::cos(pitch) * std::cos(yaw))));
    return true;
}

// The argument is not looked at, so every purge does the same. Fog, fade and kill height values
// are kept until the next level's properties replace them.
void CRenderWorld::PurgeAllObjects(bool)
{
    for (RenderList& list : maLists)
        list.Clear();
    mPending.Clear();
    // The nodes are gone, so a walk in progress finds no next node and stops.
    mpWalkNext = nullptr;
    // Only the pointers are dropped, nothing is deleted. Null is what makes Render skip the
    // backdrop, the sky dome and the engine world until another level sets them.
    mpBackdrop = nullptr;
    mpSkyDome = nullptr;
    mpBlobShadowRaster = nullptr;
    ShadowBlobManager::Shutdown();
    // The "RENDERWORLD" asset holds the world's only reference.
    mpEngineWorld = nullptr;
    Qorv::DepthBlur::Flush();
    // The effects' shared vertex buffers and their formats go with the level;
    // the next drawn effect or particle makes them again.
    Qorv::SfxVertexBuffer::Shutdown();
    Qorv::SpriteParticle::FreeVertices();
}
