/*
 * Runs the boss mech's stone shield by turning one health value into stones, streaks, a cup,
 * sounds and a hit flash. Heal and TakeDamage only change the health and leave a mark (the healing
 * flag, a started flash); Update turns both into visuals on the next tick. The stones come first
 * there, because they pose the shield mesh whose bones then carry the streaks and, with a bone
 * tag, the cup. Init must run before Update has any effect, and the parameter record is kept by
 * pointer.
 */
#include "game/bosses/CMechShield.h"

#include <cmath>

#include "engine/core/math/Matrix4.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOid.h"
#include "game/bosses/SShieldParams.h"

namespace {

// The cup bone tag that stands for no bone: _placeCup then puts the cup at the mech's position.
constexpr int kShieldNoBone = -1;

// A visual of the archetype reference, or null.
CVisual* shieldMakeVisual(void* reference)
{
    auto* archetype = ObjectReferenceAs<CVisualArchetype>(reference);
    return archetype ? archetype->MakeVisual() : nullptr;
}

// An animated visual of the reference; anything else it makes is destroyed.
CAnimObject* shieldMakeAnimObject(void* reference)
{
    // The visual is made before its class is known, so one that is no CAnimObject has to be
    // destroyed here: the caller gets only null and could not free it.
    CVisual* visual = shieldMakeVisual(reference);
    auto* anim = visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    if (visual && !anim)
        CVisual::DestroyObject(visual);
    return anim;
}

CEffect* shieldMakeEffect(void* reference)
{
    CVisual* visual = shieldMakeVisual(reference);
    CEffect* effect = CEffect::FromVisual(visual);
    if (visual && !effect)
        CVisual::DestroyObject(visual);
    return effect;
}

// Takes the pointer by reference so that the owner's own field becomes null and a second call
// finds nothing to destroy.
template <class T>
void shieldDestroy(T*& visual)
{
    if (visual)
        CVisual::DestroyObject(visual);
    visual = nullptr;
}

// Limits the value to 0..high. With a high of 0, as Heal and TakeDamage pass before Init, the
// result is 0.
float shieldClamp(float value, float high)
{
    value = value < 0.0f ? 0.0f : value;
    return value > high ? high : value;
}

} // namespace

CMechShield::CMechShield() = default;

// Streaks whose stone has broken are already null here, so only those still held are destroyed.
CMechShield::~CMechShield()
{
    shieldDestroy(mpShieldVisual);
    shieldDestroy(mpHealEffect);
    SoundManager::DestroySound(mpAmbientSound);
    mpAmbientSound = nullptr;
    shieldDestroy(mpCup);
    for (CEffect*& streak : mapStreakEffects)
        shieldDestroy(streak);
}

// Null past the last slot, and also for a slot whose stone is broken or that never got an effect.
CEffect* CMechShield::GetStreakEffect(unsigned int index) const
{
    return index < kStreaks ? mapStreakEffects[index] : nullptr;
}

void CMechShield::Init(const SShieldParams& params)
{
    // The flash colour below is also taken from this record by address, so the record must stay in
    // place for the shield's whole life.
    mpParams = &params;
    mfHealth = params.mfMaxHealth;
    // Shown by the first update, which places them: a mech made but not yet
    // started would otherwise leave its stones and cup drawn where they were made.
    if ((mpShieldVisual = shieldMakeAnimObject(params.mpShieldAnimArchetype)) != nullptr)
        mpShieldVisual->RequestAnim("idle", kIdleBlendTime);
    mpCup = shieldMakeAnimObject(params.mpCupArchetype);
    mpHealEffect = shieldMakeEffect(params.mpHealEffect);
    if (auto* ambient = ObjectReferenceAs<CSoundArchetype>(params.mpAmbientSound))
        mpAmbientSound = SoundManager::CreatePersistent(ambient);
    if (params.mpStreakEffect)
    {
        // Bounded by the array as well as by the record's count: a count of 8 still fills only the
        // 6 slots.
        for (unsigned int i = 0; i < params.muStreakCount && i < kStreaks; ++i)
            mapStreakEffects[i] = shieldMakeEffect(params.mpStreakEffect);
    }
    mHitFlash.SetParams(&params.mDamageColor);
}

// Can bring a broken shield back, since health may rise from 0. The healing flag is set even when
// the health is already full, so the effect shows then too.
void CMechShield::Heal(float amount)
{
    mfHealth = shieldClamp(mfHealth + amount, mpParams ? mpParams->mfMaxHealth : 0.0f);
    mbHealing = true;
}

// The flash starts on every call, even one that finds the health already at 0.
void CMechShield::TakeDamage(float amount, const Qorv::Vector3& /*hitPosition*/)
{
    mfHealth = shieldClamp(mfHealth - amount, mpParams ? mpParams->mfMaxHealth : 0.0f);
    mHitFlash.Start();
}

void CMechShield::Update(float dt, const Qorv::Vector3& position, const Qorv::Quat& rotation)
{
    if (!mpParams)
        return;
    // Must precede the streaks and the cup: it sets the mesh's pose for this tick and makes or
    // drops streaks, which _updateStreaks then places.
    _updateStones(position, rotation);
    _updateStreaks();
    _updateCup(dt, position);
    _updateHealEffect(position);
    _updateAmbientSound(position);
    _updateHitFlash(dt);
}

// With the stones' share as the last stone's: it breaks when the health falls
// to one share, and every further share breaks one more.
uint32_t CMechShield::_visibleStones() const
{
    const SShieldParams& p = *mpParams;
    // Besides leaving no stones at the last share, this keeps the divisor below above zero: health
    // never exceeds the maximum, so getting past here means the maximum is larger than one share.
    if (mfHealth <= p.mfHealthPerStone)
        return 0;
    const float share =
        static_cast<float>(p.muStoneCount) * (mfHealth - p.mfHealthPerStone) / (p.mfMaxHealth - p.mfHealthPerStone);
    // Rounded up, so a stone stays until its share is used up. With 20 stones, a maximum of 1000
    // and 50 per stone, health 525 gives 20 * 475 / 950 = 10 stones, and health 51 gives 0.02,
    // which still shows 1.
    const float visible = std::ceil(share);
    // Written as a negated test so that a NaN also ends as no stones instead of reaching the
    // integer cast.
    if (!(visible > 0.0f))
        return 0;
    return visible >= static_cast<float>(p.muStoneCount) ? p.muStoneCount : static_cast<uint32_t>(visible);
}

// Compares the wanted count with the count shown last tick and touches only the difference. The
// count shown starts at 0, so the first update brings in a full set through the show path, spawn
// effects included.
void CMechShield::_updateStones(const Qorv::Vector3& position, const Qorv::Quat& rotation)
{
    const SShieldParams& p = *mpParams;
    if (!mpShieldVisual || p.muStoneCount == 0)
        return;
    const uint32_t visible = _visibleStones();
    if (muStonesShown > visible)
    {
        // Stones go from the end of the tag list: from 12 shown to 9 visible, indices 9, 10 and 11
        // break.
        for (uint32_t stone = visible; stone < muStonesShown; ++stone)
            _hideStoneAttachedToBoneTag(p.maiStoneTags[stone]);
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(p.mpHitSound))
            SoundManager::PlayFireAndForget(sound, position, 1.0f);
    }
    else
    {
        for (uint32_t stone = muStonesShown; stone < visible; ++stone)
            _showStoneAttachedToBoneTag(p.maiStoneTags[stone]);
    }
    muStonesShown = visible;
    mpShieldVisual->SetControlPosRot(position, rotation);
    mpShieldVisual->Enable();
}

void CMechShield::_updateStreaks()
{
    if (!mpParams->mpStreakEffect || !mpShieldVisual)
        return;
    for (unsigned int i = 0; i < kStreaks; ++i)
    {
        // Slots past the record's streak count are never filled, so this test also keeps their
        // tags from being read.
        if (!mapStreakEffects[i])
            continue;
        CGameOid::MoveVisualToBone(mapStreakEffects[i], mpShieldVisual, mpParams->maiStreakTags[i],
                                   Qorv::Matrix4::IDENTITY);
        mapStreakEffects[i]->Enable();
    }
}

// Alpha moves by 0.75 per second, so a full fade takes about 1.3 seconds. It starts at 1, so a new
// shield shows its cup at once; the fade-in is seen only when a broken shield heals.
void CMechShield::_updateCup(float dt, const Qorv::Vector3& position)
{
    if (!mpCup)
        return;
    if (mfHealth > 0.0f)
    {
        if (mfCupAlpha < 1.0f)
        {
            mfCupAlpha = mfCupAlpha + kCupFadeRate * dt < 1.0f ? mfCupAlpha + kCupFadeRate * dt : 1.0f;
            mpCup->SetAlpha(static_cast<unsigned char>(255.0f * mfCupAlpha));
        }
        mpCup->Enable();
        _placeCup(position);
        return;
    }
    // Already faded out, so the cup is left alone until the health rises again.
    if (mfCupAlpha <= 0.0f)
        return;
    mfCupAlpha -= kCupFadeRate * dt;
    // Clamped before the cast below, because converting a negative float to unsigned char is
    // undefined.
    if (mfCupAlpha < 0.0f)
    {
        mfCupAlpha = 0.0f;
        mpCup->Disable();
    }
    mpCup->SetAlpha(static_cast<unsigned char>(255.0f * mfCupAlpha));
    _placeCup(position);
}

void CMechShield::_placeCup(const Qorv::Vector3& position)
{
    if (mpParams->miCupBoneTag != kShieldNoBone)
        CGameOid::MoveVisualToBone(mpCup, mpShieldVisual, mpParams->miCupBoneTag, Qorv::Matrix4::IDENTITY);
    else
        mpCup->SetControlPos(position);
}

// Healing is set by each Heal and cleared here: the effect shows only on the
// ticks after one.
void CMechShield::_updateHealEffect(const Qorv::Vector3& position)
{
    if (mpHealEffect)
    {
        if (mbHealing)
        {
            mpHealEffect->Enable();
            mpHealEffect->SetControlPos(position);
        }
        else
        {
            mpHealEffect->Disable();
        }
    }
    // Cleared even without an effect, so one Heal counts for one update only.
    mbHealing = false;
}

void CMechShield::_updateAmbientSound(const Qorv::Vector3& position)
{
    if (!mpAmbientSound)
        return;
    if (IsActive())
    {
        mpAmbientSound->Play();
        mpAmbientSound->SetControlPos(position);
    }
    else
    {
        mpAmbientSound->Stop();
    }
}

// The flash draws through the shield's mesh: without one it is skipped.
void CMechShield::_updateHitFlash(float dt)
{
    // An idle flash returns early, which leaves the visuals' shaders untouched between hits.
    if (!mpShieldVisual || mHitFlash.GetPhase() == CDamageColorCalculator::kPhaseIdle)
        return;
    // A nonzero result means the flash has just ended; that same tick takes the shader off the
    // mesh and the cup, as later ticks return above.
    const bool finished = mHitFlash.Update(dt) != 0;
    _setFlashShader(mpShieldVisual, !finished);
    _setFlashShader(mpCup, !finished);
}

void CMechShield::_setFlashShader(CAnimObject* visual, bool on)
{
    Qorv::GfxObject* gfx = visual ? visual->GetGfxObject() : nullptr;
    if (!gfx)
        return;
    if (on)
        // The shader only reads the colour.
        gfx->SetEffectShader(&CConstantColorShader::GetInstance(),
                             const_cast<Qorv::Color*>(&mHitFlash.GetCurrentColor()));
    else
        gfx->ClearEffectShader();
}

// The visual is not kept: after DoFireAndForget the shield holds no pointer to it, so nothing here
// may destroy it.
void CMechShield::_fireEffectOnBone(void* archetype, int tag)
{
    CVisual* effect = shieldMakeVisual(archetype);
    if (!effect)
        return;
    CGameOid::MoveVisualToBone(effect, mpShieldVisual, tag, Qorv::Matrix4::IDENTITY);
    effect->DoFireAndForget();
}

// Breaks one stone: hides its meshes, fires the hit effect at its bone and ends the streaks tied
// to the same tag.
void CMechShield::_hideStoneAttachedToBoneTag(int tag)
{
    mpShieldVisual->HideMeshesAttachedToBone(tag);
    _fireEffectOnBone(mpParams->mpHitEffect, tag);
    if (!mpParams->mpStreakEffect)
        return;
    for (unsigned int i = 0; i < mpParams->muStreakCount && i < kStreaks; ++i)
    {
        if (mpParams->maiStreakTags[i] == tag && mapStreakEffects[i])
        {
            mapStreakEffects[i]->Kill();
            // Emptied so that the per-tick placement and the destructor skip it, and so that
            // _showStoneAttachedToBoneTag can fill the slot again.
            mapStreakEffects[i] = nullptr;
        }
    }
}

void CMechShield::_showStoneAttachedToBoneTag(int tag)
{
    mpShieldVisual->ShowMeshesAttachedToBone(tag);
    _fireEffectOnBone(mpParams->mpRockSpawnEffect, tag);
    if (!mpParams->mpStreakEffect)
        return;
    for (unsigned int i = 0; i < mpParams->muStreakCount && i < kStreaks; ++i)
    {
        // Only an empty slot is filled: Init has already made the streaks, and the first update
        // shows every stone, which would otherwise replace them and lose the old pointers.
        if (mpParams->maiStreakTags[i] == tag && !mapStreakEffects[i])
            mapStreakEffects[i] = shieldMakeEffect(mpParams->mpStreakEffect);
    }
}
