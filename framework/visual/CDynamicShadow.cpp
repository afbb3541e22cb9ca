/*
 * Wraps an engine shadow, which does the casting and drawing, and decides per view whether it is
 * worth drawing. Enable puts the object on the render world's and the update manager's lists, and
 * Disable takes it off both. In between, PostCull measures the distance to the camera, stores a
 * fade and queues the shadow, and Render applies that fade. The nearest distance links these
 * steps: PostCull lowers it, and Render and PostCollideUpdate reset it.
 */
#include "framework/visual/CDynamicShadow.h"

#include "engine/gfx/render/DynamicShadow.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/view/Camera.h"
#include "framework/physics/CHavokShadowInterface.h"
#include "framework/render/RenderSys.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/DynamicShadowManager.h"
#include "platform/Log.h"

bool CDynamicShadow::sbSupported = true;

// The engine shadow lives exactly as long as this object, so the methods use mpShadow without a
// null check.
CDynamicShadow::CDynamicShadow() : mpShadow(new Qorv::DynamicShadow())
{}

CDynamicShadow::~CDynamicShadow()
{
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
    // No list may still lead to this object once mpShadow is gone. The update list needs no step
    // here, as the CUpdateObject destructor handles it.
    DynamicShadowManager::RemoveFromRenderLists(this);
    ReleaseResource();
    delete mpShadow;
}

void CDynamicShadow::PrePhysicsUpdate(float dt)
{
    if (!CRenderWorld::spCurrent)
        return;
    CRenderWorld::RenderList& list = CRenderWorld::spCurrent->GetRenderList(kRenderPhase);
    // Phase 3 holds the dynamic shadows only.
    for (auto* node = list.GetHead(); node; node = CRenderWorld::RenderList::GetNext(node))
        static_cast<CDynamicShadow*>(node->data)->mpShadow->PrePhysicsUpdate(dt);
}

void CDynamicShadow::Initialize(unsigned int rasterSize, unsigned int receiverCapacity)
{
    mpShadow->Initialize(rasterSize, receiverCapacity);
}

bool CDynamicShadow::AddShadowCaster(Qorv::RenderObject* caster)
{
    return mpShadow->AddShadowCaster(caster);
}

bool CDynamicShadow::RemoveShadowCaster(Qorv::RenderObject* caster)
{
    return mpShadow->RemoveShadowCaster(caster);
}

void CDynamicShadow::RemoveAllShadowCasters()
{
    mpShadow->RemoveAllShadowCasters();
}

bool CDynamicShadow::HasShadowCaster(const Qorv::RenderObject* caster) const
{
    return caster && mpShadow->HasShadowCaster(caster);
}

void CDynamicShadow::SetFrameSkip(unsigned int frames)
{
    mpShadow->SetFrameSkip(frames);
}

unsigned int CDynamicShadow::GetFrameSkip() const
{
    return mpShadow->GetFrameSkip();
}

void CDynamicShadow::SetShadowDistance(float distance)
{
    mpShadow->SetProjectionLength(distance);
}

bool CDynamicShadow::IsEnabled() const
{
    return mpShadow->IsEnabled();
}

void CDynamicShadow::Enable()
{
    // Disable leaves the proxy in place, so enabling again reuses it instead of making another.
    if (!mpShadow->GetPhysicsInterface())
    {
        auto* proxy = new CHavokShadowInterface(mpShadow->GetLightDirection());
        mpShadow->SetPhysicsInterface(proxy);
        proxy->Enable();
    }
    mpShadow->SetLightDirection(DynamicShadowManager::GetLightDirection());
    mpShadow->Enable();
    mfNearestDistSquared = VERY_FAR_DISTANCE_SQUARED;
    // A registration can still be pending, so both states are checked to keep a repeated Enable
    // from registering twice.
    if (CRenderWorld::spCurrent && !CRenderWorld::spCurrent->IsRegistered(this) &&
        !CRenderWorld::spCurrent->IsPending(this))
        CRenderWorld::spCurrent->RegisterObject(this);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CDynamicShadow::Disable()
{
    mpShadow->Disable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
}

void CDynamicShadow::UpdateShadowMap()
{
    mpShadow->PostCullUpdate();
    // Logs once per object, and waits until there is a name and at least one receiver triangle.
    if (!mbCollectionLogged && mpOwnerName && mpShadow->GetReceiverCount() > 0)
    {
        mbCollectionLogged = true;
        Qorv::Log::Debug("Physics", "shadow proxy of %s holds %u triangles", mpOwnerName, mpShadow->GetReceiverCount());
    }
}

void CDynamicShadow::AcquireResource()
{
    if (!mpShadow->HasRes())
        mpShadow->AcquireRes();
}

void CDynamicShadow::ReleaseResource()
{
    if (mpShadow->HasRes())
        mpShadow->ReleaseRes();
}

bool CDynamicShadow::GetBoundingSphere(Qorv::Sphere& sphere) const
{
    sphere = mpShadow->GetShadowSphere();
    return true;
}

void CDynamicShadow::PostCull(const Qorv::Camera& camera)
{
    // Done before the visibility test, so that a hidden or disabled shadow also picks up a new
    // light direction.
    if (DynamicShadowManager::WasLightDirectionUpdated())
        mpShadow->SetLightDirection(DynamicShadowManager::GetLightDirection());
    const unsigned int view = RenderSys::uCurrentView < kNumViews ? RenderSys::uCurrentView : 0;
    if (!(mauViewFlags[view] & kViewVisible) || !mpShadow->IsEnabled())
        return;
    Qorv::Vector3 position;
    mpShadow->GetPosition(position);
    const Qorv::Vector3 offset = position - camera.GetPosition();
    const float d2 = Dot(offset, offset);
    // Goes on only for a distance strictly below the nearest since the last reset. The negated
    // test also stops a NaN.
    if (!(d2 < mfNearestDistSquared))
        return;
    mfNearestDistSquared = d2;
    const float minimum = DynamicShadowManager::GetMinFadeDistSquared();
    const float maximum = DynamicShadowManager::GetMaxFadeDistSquared();
    if (d2 >= maximum)
        return;
    // The fade is linear in squared distance. With limits of 25 and 35 units, a shadow at 30 gives
    // (900 - 625) / (1225 - 625) = 0.458, so a fade of about 0.54.
    const float f = d2 <= minimum ? 0.0f : (d2 - minimum) / (maximum - minimum);
    mafFade[view] = 1.0f - f;
    DynamicShadowManager::Queue(this);
}

void CDynamicShadow::Render()
{
    const unsigned int view = RenderSys::uCurrentView < kNumViews ? RenderSys::uCurrentView : 0;
    // Takes the smaller of the two alphas, not their product: 0.8 and 0.54 give 0.54.
    mpShadow->SetAlphaModifier(mfAlphaMod < mafFade[view] ? mfAlphaMod : mafFade[view]);
    mpShadow->Render();
    mfNearestDistSquared = VERY_FAR_DISTANCE_SQUARED;
}

void CDynamicShadow::PostCollideUpdate(float)
{
    // Also resets shadows that were not rendered; otherwise one that moved away from the camera
    // would keep its old, smaller distance and not be queued.
    mfNearestDistSquared = VERY_FAR_DISTANCE_SQUARED;
    mpShadow->PostPhysicsUpdate();
}
