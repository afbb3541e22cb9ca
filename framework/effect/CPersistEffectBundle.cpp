/*
 * Keeps one slot per part for a running effect, so that single parts can be fired, stopped,
 * resumed and moved. FireBundlePart fills a slot and listens to the effect; the slot empties when
 * the effect reports its destruction or when _release lets it go. The archetype checks at link
 * time that its parts are effects and passes its fire-and-forget flag to each bundle it makes.
 * _fire goes round the slots altogether.
 */
#include "framework/effect/CPersistEffectBundle.h"

#include "engine/core/math/QuatMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CPersistEffectBundleArchetype, CLocatableBundleArchetype)
QORV_REGISTER_PROPERTY_LIST(CPersistEffectBundleArchetype)
QORV_DEFINE_RUNTIME_CLASS(CPersistEffectBundle)
QORV_DEFINE_GETAS(CPersistEffectBundle, CLocatableBundle)

namespace {

constexpr unsigned int kMaxParts = CLocatableBundleArchetype::kMaxParts;

CEffect* AsEffect(CLocatable* locatable)
{
    return locatable ? static_cast<CEffect*>(locatable->GetAs(&CEffect::s_ClassInfo)) : nullptr;
}

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPersistEffectBundleArchetype::InitPropertyList()
{
    // The property is bound by byte offset, so mbFireAndForget has to remain a bool member of this
    // class.
    sPropertyList.AddNewProperty(Qorv::BoolProperty::kTypeId, "Fire Effects as Fire-and-Forget",
                                 offsetof(CPersistEffectBundleArchetype, mbFireAndForget));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CPersistEffectBundleArchetype", "a property type is not registered or a name repeats; "
                                                            "not all properties are read");
}
#pragma GCC diagnostic pop

CPersistEffectBundleArchetype::~CPersistEffectBundleArchetype() = default;

// A failure in the base link is returned at once. After that, a wrong part does not end the loop,
// so each one is logged before -1 is returned. The count restarts at 0, so linking again does not
// add up, and empty slots are not counted.
uint32_t CPersistEffectBundleArchetype::_onLink()
{
    if (const uint32_t result = CLocatableBundleArchetype::_onLink())
        return result;
    uint32_t result = 0;
    muPartCount = 0;
    for (unsigned int i = 0; i < kMaxParts; ++i)
    {
        CNamedObject* archetype = GetPartMaker(i);
        if (!archetype)
            continue;
        if (!archetype->GetAs(&CEffectArchetype::s_ClassInfo))
        {
            Qorv::Log::Warning("CPersistEffectBundleArchetype", "%s: part %u is no effect archetype", GetName(), i);
            result = static_cast<uint32_t>(-1);
        }
        ++muPartCount;
    }
    return result;
}

CGameObject* CPersistEffectBundleArchetype::_makeObject()
{
    // The bundle gets its own copy of the flag; changing the archetype later does not affect
    // bundles already made.
    return new CPersistEffectBundle(mbFireAndForget);
}

// Effects still running are killed and stop listing this bundle as a listener, so none can call
// back into a destroyed object.
CPersistEffectBundle::~CPersistEffectBundle()
{
    for (unsigned int i = 0; i < kMaxParts; ++i)
        _release(i, true);
}

void CPersistEffectBundle::SetArchetype(CObjectArchetype& archetype)
{
    CLocatableBundle::SetArchetype(archetype);
    // Stays null for an archetype of another kind, and GetNumberOfBundleParts then returns 0.
    mpPersistArchetype =
        static_cast<CPersistEffectBundleArchetype*>(archetype.GetAs(&CPersistEffectBundleArchetype::s_ClassInfo));
}

unsigned int CPersistEffectBundle::GetNumberOfBundleParts() const
{
    return mpPersistArchetype ? mpPersistArchetype->GetPartCount() : 0;
}

CEffect* CPersistEffectBundle::GetPartEffect(unsigned int index) const
{
    return index < kMaxParts ? mapPartEffects[index] : nullptr;
}

// The part's offset is turned by the bundle's rotation before it is added. A bundle at (10, 0, 0)
// with a half turn about y puts a part with offset (1, 0, 0) at (9, 0, 0). Without a part the
// bundle's own place is returned.
void CPersistEffectBundle::_placePart(unsigned int index, Qorv::Vector3& pos, Qorv::Quat& rot) const
{
    const CLocatableBundleArchetype* archetype = GetBundleArchetype();
    const CLocatableBundleArchetype::SPart* part = archetype ? archetype->GetPart(index) : nullptr;
    Qorv::Vector3 place;
    Qorv::Quat turn;
    GetProvidedPos(place);
    GetProvidedRot(turn);
    pos = place;
    rot = turn;
    if (!part)
        return;
    Qorv::Vector3 turned;
    Qorv::QuatTransformVector(turned, part->mOffset, turn);
    pos = place + turned;
    rot = turn * part->mRotation;
}

void CPersistEffectBundle::FireBundlePart(unsigned int index, const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    // The bundle is placed first because the part's place is worked out from it. Naming the base
    // version skips this class's override, so _moveParts does not run here.
    CLocatableBundle::SetControlPosRot(pos, rot);
    if (index >= kMaxParts)
        return;
    // A filled slot means the effect still exists, perhaps with its emission stopped, so it is
    // resumed and no second one is made.
    if (CEffect* live = mapPartEffects[index])
    {
        live->ResumeEmission();
        return;
    }
    CEffect* effect = mbFireAndForget ? AsEffect(_fireBundlePart(index)) : _startPersistent(index);
    if (!effect)
        return;
    mapPartEffects[index] = effect;
    // Without this the slot would keep a dangling pointer once the effect is destroyed.
    effect->AddLocatableListener(this);
}

// Makes the effect without firing it, so that it can outlast its emission and be resumed later. It
// is placed before it is enabled, so it does not start emitting at a wrong spot.
CEffect* CPersistEffectBundle::_startPersistent(unsigned int index)
{
    const CLocatableBundleArchetype* archetype = GetBundleArchetype();
    CLocatable* made = archetype ? archetype->MakePartLocatable(index) : nullptr;
    CEffect* effect = AsEffect(made);
    if (!effect)
    {
        // Not an effect: nothing would own it.
        if (made)
            CVisual::DestroyObject(static_cast<CVisual*>(made->GetAs(&CVisual::s_ClassInfo)));
        return nullptr;
    }
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    _placePart(index, pos, rot);
    effect->ControlTeleport(pos, rot, Qorv::Vector3::ZERO);
    effect->Enable();
    effect->ResumeEmission();
    return effect;
}

// Only the emission stops; the effect keeps its slot, and FireBundlePart can resume it.
void CPersistEffectBundle::StopBundlePart(unsigned int index)
{
    if (CEffect* effect = GetPartEffect(index))
        effect->StopEmission();
}

void CPersistEffectBundle::_release(unsigned int index, bool kill)
{
    CEffect* effect = mapPartEffects[index];
    if (!effect)
        return;
    // The slot is emptied and the listener removed before Kill, so destroying the effect cannot
    // come back to this bundle through OnLocatableDestroyed.
    mapPartEffects[index] = nullptr;
    effect->RemoveLocatableListener(this);
    if (kill)
        effect->Kill();
}

void CPersistEffectBundle::KillAll()
{
    for (unsigned int i = 0; i < kMaxParts; ++i)
        _release(i, true);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

// Both values are worked out for each live part, and the kind of move picks which setter receives
// them.
void CPersistEffectBundle::_moveParts(EMove move)
{
    for (unsigned int i = 0; i < kMaxParts; ++i)
    {
        CEffect* effect = mapPartEffects[i];
        if (!effect)
            continue;
        Qorv::Vector3 pos;
        Qorv::Quat rot;
        _placePart(i, pos, rot);
        if (move == kMovePos)
            effect->SetControlPos(pos);
        else if (move == kMoveRot)
            effect->SetControlRot(rot);
        else
            effect->SetControlPosRot(pos, rot);
    }
}

void CPersistEffectBundle::SetControlPos(const Qorv::Vector3& pos)
{
    // The base call comes first because _placePart reads the bundle's place back.
    CLocatableBundle::SetControlPos(pos);
    _moveParts(kMovePos);
}

void CPersistEffectBundle::SetControlRot(const Qorv::Quat& rot)
{
    CLocatableBundle::SetControlRot(rot);
    _moveParts(kMoveRot);
}

void CPersistEffectBundle::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    CLocatableBundle::SetControlPosRot(pos, rot);
    _moveParts(kMovePosRot);
}

void CPersistEffectBundle::_fire()
{
    // The returned effects are not stored, so StopBundlePart, KillAll and later moves do not reach
    // them.
    for (unsigned int i = 0; i < kMaxParts; ++i)
        _fireBundlePart(i);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

// The effect is already going, so its slot is just cleared, with no listener removal and no Kill.
// The cast makes both sides CLocatable pointers before they are compared.
void CPersistEffectBundle::OnLocatableDestroyed(CLocatable* locatable)
{
    for (unsigned int i = 0; i < kMaxParts; ++i)
        if (mapPartEffects[i] && static_cast<CLocatable*>(mapPartEffects[i]) == locatable)
            mapPartEffects[i] = nullptr;
}

void CPersistEffectBundle::_onEnable()
{
    CLocatableBundle::_onEnable();
    // Live effects follow the bundle's enabled state; empty slots are skipped.
    for (CEffect* effect : mapPartEffects)
        if (effect)
            effect->Enable();
}

void CPersistEffectBundle::_onDisable()
{
    CLocatableBundle::_onDisable();
    for (CEffect* effect : mapPartEffects)
        if (effect)
            effect->Disable();
}
