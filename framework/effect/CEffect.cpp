/*
 * Ties a game visual to one instance in the engine's effects manager, linked by an id. Enabling
 * joins the current render world and adds the instance. From then on PreRenderUpdate pushes the
 * pose and watches for the instance's end, PostCull sets visibility per view and Render sets the
 * alpha. Once the instance is gone, the effect is either destroyed or turned dormant.
 * InitGlobalLists has to run first, since it creates both the manager and the shared list that the
 * purge walks.
 */
#include "framework/effect/CEffect.h"

#include <new>

#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectsManager.h"
#include "engine/gfx/render/Sphere.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/FadeSystem.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CEffect)
QORV_DEFINE_GETAS(CEffect, CVisual)
unsigned int CEffect::suEffectCount = 0;
Qorv::LinkedList<CEffect>* CEffect::spFireAndForgetList = nullptr;

CEffect::CEffect()
{
    ++suEffectCount;
}

CEffect::~CEffect()
{
    // The flag is also set when PushBack failed, so Remove may be asked for an effect that the
    // list does not hold.
    if ((muFlags & kFlagFireAndForget) && spFireAndForgetList)
        spFireAndForgetList->Remove(this);
    _unregister();
    // Deleted while enabled (not through DestroyObject): its instance must not run on unowned.
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    // Disabling leaves muInstanceId set, so the IsEnabled test keeps an instance that _onDisable
    // already removed from being removed twice. An id of 0 means that the instance ended or never
    // started.
    if (IsEnabled() && muInstanceId != 0 && manager)
        manager->RemoveEffect(muInstanceId);
    --suEffectCount;
}

uint32_t CEffect::Init(const CEffectArchetype& archetype)
{
    mpArchetype = &archetype;
    return 0;
}

void CEffect::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    mPosition = pos;
    mRotation = rot;
}

void CEffect::InitGlobalLists()
{
    // Archetypes take their definitions from the effects service as they are
    // read, so it must exist before any level loads, render world or not.
    Qorv::EffectsManager::CreateInstance(CRenderable::kNumViews);
    if (spFireAndForgetList)
        return;
    // Raw memory with placement new lets a failed allocation leave the list pointer null, which
    // each user of the list tests for.
    void* memory = Qorv::Memory::Malloc(sizeof(Qorv::LinkedList<CEffect>), nullptr);
    if (memory)
        spFireAndForgetList = new (memory) Qorv::LinkedList<CEffect>();
}

void CEffect::PurgeFireAndForgets()
{
    if (!spFireAndForgetList)
        return;
    using List = Qorv::LinkedList<CEffect>;
    for (List::Node* node = spFireAndForgetList->GetHead(); node;)
    {
        List::Node* next = List::GetNext(node); // the destructor unlinks the effect
        CVisual::DestroyObject(node->data);
        node = next;
    }
    spFireAndForgetList->Clear();
}

unsigned int CEffect::GetFireAndForgetCount()
{
    return spFireAndForgetList ? spFireAndForgetList->GetCount() : 0;
}

void CEffect::_list()
{
    muFlags |= kFlagFireAndForget;
    // Unlisted, it still destroys itself once its instance has ended; only the flush cannot reach it.
    if (!spFireAndForgetList || !spFireAndForgetList->PushBack(this))
        Qorv::Log::Warning("CEffect", "no list node for a fire-and-forget effect");
}

void CEffect::SetFireAndForget(bool on)
{
    // Keeps the effect from being pushed a second time, or removed when it was not marked.
    if (on == IsFireAndForget())
        return;
    if (on)
    {
        _list();
        return;
    }
    if (spFireAndForgetList)
        spFireAndForgetList->Remove(this);
    muFlags &= static_cast<uint8_t>(~kFlagFireAndForget);
}

void CEffect::DoFireAndForget()
{
    Enable();
    // An effect that is already marked is enabled again but not pushed again, so it does not gain
    // a second node.
    if (!IsFireAndForget())
        _list();
}

void CEffect::_register()
{
    if (mpRenderWorld || !CRenderWorld::spCurrent)
        return;
    CRenderWorld::spCurrent->RegisterObject(this);
    // The world is remembered only if it took the object, at once or as pending. Otherwise the
    // pointer stays null and a later _register can try again.
    if (CRenderWorld::spCurrent->IsRegistered(this) || CRenderWorld::spCurrent->IsPending(this))
        mpRenderWorld = CRenderWorld::spCurrent;
}

void CEffect::_unregister()
{
    if (!mpRenderWorld)
        return;
    // Uses the world that was joined, not spCurrent, which may have changed since.
    mpRenderWorld->UnRegisterObject(this);
    mpRenderWorld = nullptr;
}

void CEffect::_onEnable()
{
    _register();
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    // Without a manager or an archetype the id becomes 0. The effect has already joined the render
    // world, so the next PreRenderUpdate finds no instance and destroys it or makes it dormant.
    muInstanceId = manager && mpArchetype ? manager->AddEffect(mpArchetype->GetEffectId(), mPosition) : 0;
    if (muInstanceId == 0)
        return;
    // AddEffect was given the position only, so the rotation has to follow before the instance is
    // enabled.
    manager->SetEffectPosRot(muInstanceId, mPosition, mRotation);
    manager->EnableEffect(muInstanceId);
    // StopEmission may have been called while there was no instance. It then only cleared the
    // flag, and the wish is applied to the new instance here.
    if ((muFlags & kFlagDormant) || !(muFlags & kFlagEmitting))
        manager->DisableEmission(muInstanceId);
}

// Disabling ends the dormant state: enabled again, the effect starts afresh.
void CEffect::_onDisable()
{
    muFlags &= static_cast<uint8_t>(~kFlagDormant);
    _unregister();
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (muInstanceId != 0 && manager)
        manager->RemoveEffect(muInstanceId);
}

void CEffect::StopEmission()
{
    if (!(muFlags & kFlagEmitting))
        return;
    muFlags &= static_cast<uint8_t>(~kFlagEmitting);
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (muInstanceId != 0 && manager)
        manager->DisableEmission(muInstanceId);
}

void CEffect::ResumeEmission()
{
    if (muFlags & kFlagEmitting)
        return;
    muFlags |= kFlagEmitting;
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (muInstanceId != 0 && manager)
        manager->EnableEmission(muInstanceId);
    if ((muFlags & kFlagDormant) && IsEnabled())
        _register();
}

void CEffect::Kill()
{
    // Marked first, so that PreRenderUpdate destroys the effect instead of making it dormant once
    // the instance is gone.
    SetFireAndForget(true);
    muFlags &= static_cast<uint8_t>(~kFlagEmitting);
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    Qorv::EffectInstance* instance = manager ? manager->mEffectMap.GetEffectInstance(muInstanceId) : nullptr;
    if (instance)
        instance->KillEffects();
}

void CEffect::PreRenderUpdate(float dt)
{
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (manager && manager->mEffectMap.GetEffectInstance(muInstanceId))
    {
        manager->SetEffectPosRot(muInstanceId, mPosition, mRotation);
        manager->SetEffectWasRendered(muInstanceId, (muRenderFlags & kRenderVisible) != 0);
    }
    else
    {
        muInstanceId = 0;
        if (IsFireAndForget())
        {
            // The object no longer exists after this call, so the return must skip the fade update
            // below.
            CVisual::DestroyObject(this);
            return;
        }
        muFlags |= kFlagDormant;
        _unregister();
    }
    if (!(muRenderFlags & kRenderNoFade))
        FadeSystem::UpdateFade(maFadeStates, dt);
}

void CEffect::Render()
{
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (!manager)
        return;
    unsigned int alpha = muAlpha;
    if (!(muRenderFlags & kRenderNoFade))
    {
        const float current = maFadeStates[_currentView()].mfCurrent;
        // A stored value of -1 counts as fully opaque. The smaller of fade and own alpha wins: a
        // fade of 0.25 gives 63, so an alpha of 200 drops to 63, while a fade of -1 gives 255 and
        // leaves 200.
        const float fade = current == -1.0f ? 1.0f : current;
        const unsigned int faded = static_cast<unsigned int>(static_cast<int>(fade * 255.0f)) & 0xFFu;
        if (faded < alpha)
            alpha = faded;
    }
    manager->SetEffectAlpha(muInstanceId, static_cast<unsigned char>(alpha));
    // This only hides the effect in the current view; PostCull is what makes it visible again.
    if (alpha == 0)
        manager->SetEffectVisible(muInstanceId, _currentView(), false);
}

void CEffect::PostCull(const Qorv::Camera&)
{
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    const unsigned int view = _currentView();
    if (manager)
        manager->SetEffectVisible(muInstanceId, view, (mauViewFlags[view] & kViewVisible) != 0);
}

bool CEffect::GetBoundingSphere(Qorv::Sphere& sphere) const
{
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    const Qorv::EffectInstance* instance = manager ? manager->mEffectMap.GetEffectInstance(muInstanceId) : nullptr;
    // Without an instance there are no bounds, and the caller's sphere is left untouched.
    if (!instance)
        return false;
    sphere = instance->mBounds;
    return true;
}

bool CEffect::GetFadeData(FadeState** states, const FadeObjectParams** params)
{
    *states = maFadeStates;
    *params = &FadeSystem::GetParams(mpArchetype);
    return true;
}
