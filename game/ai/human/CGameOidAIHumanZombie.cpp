// The turn into a zombie: asked for by the zombie gun, a bite or the zombie
// bonus, started by the next pre-collide update, carried out when
// ZombieTransition ends; and the zombie's look each rendered frame.
#include "engine/core/math/Matrix4.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/COverrideShaders.h"
#include "framework/visual/CTextureSelector.h"
#include "framework/visual/CVisual.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidBomb.h"
#include "game/weapons/CParamBlockWeaponZombieGun.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/Log.h"

namespace {

constexpr unsigned int kZombieItemTurned = 1;
constexpr unsigned int kZombieEventTurned = 5;
constexpr int kZombieEffectBone = 203;
constexpr int kZombieHeatType = 0; // a zombie counts as a civilian biped
constexpr int kZombieFaction = 3;
constexpr float kZombieBlend = 0.2f;
const char* const kZombieTransitionAnim = "Stunned";

// A visual of the archetype at the point, enabled; null without one.
CVisual* zombieVisualAt(const CVisualArchetype* archetype, const Qorv::Vector3& at)
{
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    if (!visual)
        return nullptr;
    visual->SetControlPos(at);
    visual->Enable();
    return visual;
}

} // namespace

bool CGameOidAIHuman::CanZombify() const
{
    const bool immune = mpHumanParams && mpHumanParams->mbImmuneToZombieTransformation;
    // A worn body is the alien's: it turns only once given back.
    return !IsZombieOrZombieTransition() && !immune && !IsDead() && !IsShrunk() && !mpSnatcher;
}

void CGameOidAIHuman::TransformToZombie(bool byGun)
{
    _setFlag(2, kFlag3ZombieRequested, true);
    _setFlag(2, kFlag3ZombieByGun, byGun);
}

void CGameOidAIHuman::OnZombieTransitionEnter()
{
    mfTargetSpeed = 0.0f;
    SetAnimation(kZombieTransitionAnim, true, kZombieBlend);
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    if (world && world->mpZombieTransitionEffect && !mpZombieTransitionEffect)
        mpZombieTransitionEffect = zombieVisualAt(world->mpZombieTransitionEffect, mPosition);
    miFaction = kZombieFaction;
}

void CGameOidAIHuman::OnZombieTransition(float)
{
    // A figure without the animation would hold the human here for good: it turns at once.
    if (GetAnimIsDone() || !mpMesh || !mpMesh->HasAnimOfName(kZombieTransitionAnim))
        ChangeState(kStateIdle);
}

void CGameOidAIHuman::OnZombieTransitionLeave()
{
    if (mpZombieTransitionEffect)
    {
        CVisual::DestroyObject(mpZombieTransitionEffect);
        mpZombieTransitionEffect = nullptr;
    }
    _transformToZombie();
}

void CGameOidAIHuman::_transformToZombie()
{
    if (IsZombie() || IsDead())
        return;
    if (_countsForStatistics())
    {
        CInventoryManager* inventory = CInventoryManager::Instance();
        inventory->IncrementItemCount(CInventoryManager::InventoryItemSpec(
            static_cast<CInventoryManager::EInventoryItemGeneral>(kZombieItemTurned)));
        _countAIEvent(kZombieEventTurned);
    }
    // The body leaves the world while the blocks and the figure change, and
    // comes back at the human's place and facing; a body that was off stays off.
    const bool bodyOn = GetPhysicsBody() && !(GetPropFlags() & kFlagBodyOutOfWorld);
    if (bodyOn)
        _disablePhysicsBody();
    const int look = IsFemale() ? 1 : 0;
    if (spZombiePropParams)
        SetPropParameterBlock(spZombiePropParams);
    if (spZombieAIParams[look])
        SetAIParameterBlock(spZombieAIParams[look]);
    if (spZombieSounds[look])
        SetAISoundsParamBlock(spZombieSounds[look]);
    if (const CAnimObjectArchetype* figure = spZombieAnimObjects[look])
    {
        _deleteWeapons();
        if (mpBomb)
        {
            mpBomb->Despawn(false);
            mpBomb = nullptr;
        }
        if (mpMesh)
        {
            mpMesh->RecreateAnimStateMachine(*figure);
            _initAnims(mpMesh);
        }
    }
    SetCombatBehaviors(spZombieAttackBehavior, spZombieAttackBehavior, spZombieAttackBehavior);
    const CParamBlockWeaponZombieGun* gun = CParamBlockWeaponZombieGun::Instance();
    if (gun)
    {
        if (CVisual* body = zombieVisualAt(gun->GetZombieAnimObject(), mPosition))
            body->DoFireAndForget();
        if (CVisual* effect = zombieVisualAt(gun->GetZombieEffect(), mPosition))
            effect->DoFireAndForget();
    }
    _setupZombieEffect();
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->ChangeHeatType(this, static_cast<CHeatManager::EHeatType>(kZombieHeatType));
    ForgetAboutFocusObject();
    if (gun)
        mfHealth = static_cast<float>(static_cast<uint32_t>(gun->GetZombieHealth()));
    SetZombie(true);
    if (bodyOn)
        _enablePhysicsBody(true);
    Qorv::Log::Debug("AIHuman", "%s turned into a zombie", GetName());
}

void CGameOidAIHuman::_setupZombieEffect()
{
    if (mpMesh && mpMesh->GetGfxObject())
    {
        CTextureSelector selector(mpMesh->GetGfxObject());
        selector.SetTextureSelection("zombie");
    }
    const CParamBlockAIHuman* h = mpHumanParams;
    auto* archetype = h ? ObjectReferenceAs<CEffectArchetype>(h->mpZombieEffectArchetype) : nullptr;
    if (archetype && !mpZombieEffect)
        mpZombieEffect = zombieVisualAt(archetype, mPosition);
}

void CGameOidAIHuman::_updateZombieEffect()
{
    if (!mpMesh)
        return;
    if (mpZombieEffect)
        MoveVisualToBone(mpZombieEffect, mpMesh, kZombieEffectBone, Qorv::Matrix4::IDENTITY);
    Qorv::GfxObject* gfx = mpMesh->GetGfxObject();
    if (!gfx)
        return;
    CParamBlockWorld* world = CParamBlockWorld::spInstance;
    // The radioactive bonus pulses the colour GlobalUpdate drives; the shader reads it at the draw.
    if (CInventoryManager::Instance()->IsUnlockableSelected(kRadioactiveUnlockable))
    {
        mRadioactiveColor = Qorv::Color{sauRadioactiveZombieColor[0], sauRadioactiveZombieColor[1],
                                        sauRadioactiveZombieColor[2], sauRadioactiveZombieColor[3]};
        gfx->SetEffectShader(&CZombieShader::GetInstance(), &mRadioactiveColor);
    }
    else if (world)
        gfx->SetEffectShader(&CZombieShader::GetInstance(), &world->mZombieColorControl);
}

void CGameOidAIHuman::_cleanupZombieEffect()
{
    if (!mpZombieEffect)
        return;
    CVisual::DestroyObject(mpZombieEffect);
    mpZombieEffect = nullptr;
}

void CGameOidAIHuman::PerFrameUpdate(float dt)
{
    CGameOidAI::PerFrameUpdate(dt);
    if (IsZombie())
        _updateZombieEffect();
}
