/*
 * Builds the jetpack's visuals and sound from a parameter block and keeps them attached to the
 * alien. Init makes the objects and the attach matrix, Enable and Disable show and hide them, and
 * Update places them again as the alien moves. Two independent states steer the rest: whether the
 * pack is out (miState) and whether EMP mode is on. The EMP effect is made once both hold,
 * whichever comes first, while the flames and the looping sound start only outside EMP mode.
 */
#include "game/player/zeth/CZethJetpackPresentation.h"

#include <initializer_list>

#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/sound/CSound.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/actors/CGameOid.h"

namespace {

CVisual* MakeJetpackEffect(const CEffectArchetype* archetype)
{
    return archetype ? archetype->MakeVisual() : nullptr;
}

} // namespace

CZethJetpackPresentation::CZethJetpackPresentation() : mFizzleTimer(kFizzleIntervalMs)
{}

void CZethJetpackPresentation::Init(const CParamBlockZeth* block)
{
    Destroy(); // a second Init replaces, never leaks
    if (!block)
        return;
    miAttachBone = block->miBoneIdxBack;

    if (block->mpJetpackAnimArchetype)
    {
        CVisual* visual = block->mpJetpackAnimArchetype->MakeVisual();
        // GetAs gives null for a visual of another kind. Nothing else here holds that visual, so
        // it is destroyed below.
        mpModel = visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
        if (visual && !mpModel)
            CVisual::DestroyObject(visual); // not an animated model
    }
    if (mpModel)
    {
        mpModel->SetAnimLooping("JetpackOut", 0);
        mpModel->SetAnimLooping("JetpackIn", 0);
        mpModel->EnableDynamicLightList();
    }
    mpFlame1 = MakeJetpackEffect(block->mpJetpackEffectArchetype);
    mpFlame2 = MakeJetpackEffect(block->mpJetpackEffectArchetype);
    mpShimmer = MakeJetpackEffect(block->mpJetpackShimmerEffectArchetype);
    // These three are borrowed, not made here, so Destroy leaves them alone.
    mpFizzleArchetype = block->mpEMPJetpackFizzleEffectArchetype;
    mpEMPArchetype = block->mpEMPEffectArchetype;
    mpClickSound = block->mpEMPJetpackClick;

    // Offset first, then the turns about z, y and x.
    const Qorv::Vector3& degrees = block->mJetpackAttachmentRotation;
    Qorv::Matrix4 turn;
    Qorv::MatrixTranslate(mAttachMatrix, block->mJetpackAttachmentOffset);
    // turn is scratch, refilled before each product, while mAttachMatrix accumulates. The block
    // holds degrees, so 90 goes in as about 1.571 radians.
    Qorv::MatrixRotateZ(turn, degrees.z * Qorv::kRadiansPerDegree);
    Qorv::MatrixMult(mAttachMatrix, turn, mAttachMatrix);
    Qorv::MatrixRotateY(turn, degrees.y * Qorv::kRadiansPerDegree);
    Qorv::MatrixMult(mAttachMatrix, turn, mAttachMatrix);
    Qorv::MatrixRotateX(turn, degrees.x * Qorv::kRadiansPerDegree);
    Qorv::MatrixMult(mAttachMatrix, turn, mAttachMatrix);

    mpSound = SoundManager::CreatePersistent(block->mpJetpackSoundRef);
}

void CZethJetpackPresentation::Destroy()
{
    // Clearing each pointer after its object is destroyed is what lets Init or a second call run
    // this again. miState and the EMP mode are left as they are.
    CVisual::DestroyObject(mpModel);
    mpModel = nullptr;
    CVisual::DestroyObject(mpShimmer);
    mpShimmer = nullptr;
    CVisual::DestroyObject(mpFlame1);
    mpFlame1 = nullptr;
    CVisual::DestroyObject(mpFlame2);
    mpFlame2 = nullptr;
    CVisual::DestroyObject(mpEMPEffect);
    mpEMPEffect = nullptr;
    SoundManager::DestroySound(mpSound);
    mpSound = nullptr;
}

void CZethJetpackPresentation::Enable(CAnimObject* alien)
{
    if (mpModel)
    {
        mpModel->Enable();
        CGameOid::MoveVisualToBone(mpModel, alien, miAttachBone, mAttachMatrix);
    }
    // Disable kills the EMP effect but leaves miState and the EMP mode set, so the effect has to
    // be made again here.
    if (IsOut() && IsEMPMode() && !mpEMPEffect)
        _createEMPEffect();
}

void CZethJetpackPresentation::Disable()
{
    TurnOffEffects();
    if (mpModel)
        mpModel->Disable();
    StopSounds();
    _killEMPEffect();
}

void CZethJetpackPresentation::SetEMPEffect(bool on)
{
    if (on == IsEMPMode())
        return;
    if (on)
    {
        TurnOffEffects();
        StopSounds();
        if (IsOut() && !mpEMPEffect)
            _createEMPEffect();
    }
    else
        _killEMPEffect();
    // Leaving EMP mode does not relight the flames or restart the sound; that takes new calls to
    // TurnOnEffects and PlaySounds.
    muEMPMode = on ? 1 : 0;
}

void CZethJetpackPresentation::TakeOut()
{
    if (miState != kStateStowed)
        return;
    if (mpModel)
        mpModel->RequestAnim("JetpackOut", kFoldBlendTime);
    // The state changes with the request, not when the clip ends, so IsOut is already true while
    // the pack unfolds.
    miState = kStateOut;
    if (IsEMPMode() && !mpEMPEffect)
        _createEMPEffect();
}

void CZethJetpackPresentation::PutAway()
{
    if (miState != kStateOut)
        return;
    if (mpModel)
        mpModel->RequestAnim("JetpackIn", kFoldBlendTime);
    miState = kStateStowed;
    _killEMPEffect();
    TurnOffEffects();
    StopSounds();
}

void CZethJetpackPresentation::TurnOnEffects()
{
    if (IsEMPMode())
        return;
    for (CVisual* effect : {mpFlame1, mpFlame2, mpShimmer})
        if (effect)
            effect->Enable();
}

void CZethJetpackPresentation::TurnOffEffects()
{
    for (CVisual* effect : {mpFlame1, mpFlame2, mpShimmer})
        if (effect)
            effect->Disable();
}

void CZethJetpackPresentation::PlaySounds()
{
    if (IsEMPMode())
    {
        // A flag, not a count: several calls before the next fizzle lead to one fizzle in Update.
        muFizzlePending = 1;
        return;
    }
    if (mpSound)
        mpSound->Play();
}

void CZethJetpackPresentation::StopSounds()
{
    if (mpSound)
        mpSound->Stop();
}

void CZethJetpackPresentation::Update(float dt, CAnimObject* alien, const Qorv::Vector3& position)
{
    // The model moves first because the flames and the EMP effect below take their places from it.
    if (mpModel && mpModel->IsEnabled())
        CGameOid::MoveVisualToBone(mpModel, alien, miAttachBone, mAttachMatrix);

    if (!IsEMPMode())
    {
        // The three effects are switched together, so the first flame's state stands for the
        // group.
        if (mpFlame1 && mpFlame1->IsEnabled())
        {
            CGameOid::MoveVisualToBone(mpFlame1, mpModel, kFlameBone1, Qorv::Matrix4::IDENTITY);
            CGameOid::MoveVisualToBone(mpFlame2, mpModel, kFlameBone2, Qorv::Matrix4::IDENTITY);
            CGameOid::MoveVisualToBone(mpShimmer, alien, miAttachBone, mAttachMatrix);
        }
    }
    else
    {
        // A request that comes too early is kept: made 400 ms after the last fizzle, it stays
        // pending for another 600 ms and then fires.
        if (muFizzlePending && mFizzleTimer.HasExpired())
        {
            SoundManager::PlayFireAndForget(mpClickSound, position, 1.0f);
            if (mpFizzleArchetype)
                for (int bone : {kFlameBone1, kFlameBone2})
                    if (CVisual* spark = mpFizzleArchetype->MakeVisual())
                    {
                        // Placed before it starts, so that its first particles leave the pack.
                        CGameOid::MoveVisualToBone(spark, mpModel, bone, Qorv::Matrix4::IDENTITY);
                        spark->DoFireAndForget();
                    }
            muFizzlePending = 0;
            mFizzleTimer.Start();
        }
        if (mpEMPEffect && mpModel)
        {
            Qorv::Vector3 at;
            Qorv::Quat rot;
            mpModel->GetProvidedPos(at);
            mpModel->GetProvidedRot(rot);
            mpEMPEffect->SetControlPosRot(at, rot);
        }
    }

    if (mpSound)
        mpSound->MoveToPos(position, dt);
}

void CZethJetpackPresentation::SnapToZethAnimOb(CAnimObject* alien)
{
    // Moves the model even while it is disabled, unlike Update, and leaves the flames, shimmer,
    // EMP effect and sound where they are.
    CGameOid::MoveVisualToBone(mpModel, alien, miAttachBone, mAttachMatrix);
}

void CZethJetpackPresentation::_createEMPEffect()
{
    if (!mpEMPArchetype)
        return;
    CVisual* visual = mpEMPArchetype->MakeVisual();
    mpEMPEffect = CEffect::FromVisual(visual);
    // Either no visual was made or it is not an effect; in the second case this is the last
    // pointer to it.
    if (!mpEMPEffect)
    {
        CVisual::DestroyObject(visual);
        return;
    }
    if (mpModel)
    {
        Qorv::Vector3 at;
        Qorv::Quat rot;
        mpModel->GetProvidedPos(at);
        mpModel->GetProvidedRot(rot);
        mpEMPEffect->SetControlPosRot(at, rot);
    }
    mpEMPEffect->Enable();
}

void CZethJetpackPresentation::_killEMPEffect()
{
    if (!mpEMPEffect)
        return;
    // The effect is let go after Kill, not destroyed as in Destroy. Dropping the pointer also lets
    // a later call create a new one.
    mpEMPEffect->Kill();
    mpEMPEffect = nullptr;
}
