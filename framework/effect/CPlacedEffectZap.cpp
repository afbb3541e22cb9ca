/*
 * Joins two placed locations with a zap for as long as the object is enabled. Linking refuses the
 * object unless both locations resolve; enabling then creates the sound and the end effects and
 * registers with the render world and the update manager. From there PreCollideUpdate reads the
 * locations again at each call and moves every piece to them. Disabling gives the pieces up again,
 * and the destructor does so for an object that is still enabled. The sound and effect pointers
 * are null when nothing is held, which is how enabling knows what it has to create.
 */
#include "framework/effect/CPlacedEffectZap.h"

#include <cstddef>

#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CRenderWorld.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CPlacedEffectZap, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CPlacedEffectZap)

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPlacedEffectZap::InitPropertyList()
{
    using namespace Qorv;
    // The zap parameters are a struct inside the object, so a property offset is the sum of two
    // offsets. Were mZapParams at 200 and a field at 8 within it, the property would be written at
    // 208.
    constexpr size_t kParams = offsetof(CPlacedEffectZap, mZapParams);
    auto param = [](size_t offset) { return kParams + offset; };
    PropertyList& l = sPropertyList;
    // The five references are stored as plain CGameObject pointers; their class is checked at each
    // use through ObjectReferenceAs.
    l.AddNewProperty(kPropertyTypeInstance, "Start Location", offsetof(CPlacedEffectZap, mpStartLocation));
    l.AddNewProperty(kPropertyTypeInstance, "End Location", offsetof(CPlacedEffectZap, mpEndLocation));
    l.AddNewProperty(kPropertyTypeInstance, "StartLoc Effect Arch", offsetof(CPlacedEffectZap, mpStartEffectArchetype));
    l.AddNewProperty(kPropertyTypeInstance, "EndLoc Effect Arch", offsetof(CPlacedEffectZap, mpEndEffectArchetype));
    l.AddNewProperty(kPropertyTypeInstance, "Sound Arch", offsetof(CPlacedEffectZap, mpSoundArchetype));
    l.AddNewAssetProperty("Zap Effect Texture", param(offsetof(SEffectZapParams, mpTexture)), "TEXTUREREF");
    l.AddNewProperty(kPropertyTypeColor, "Zap Color", param(offsetof(SEffectZapParams, mColor)));
    l.AddNewProperty(kPropertyTypeInt, "Num Strands", param(offsetof(SEffectZapParams, muStrands)));
    l.AddNewProperty(kPropertyTypeInt, "Num Segments", param(offsetof(SEffectZapParams, muSegments)));
    l.AddNewProperty(kPropertyTypeFloat, "Motion Spread", param(offsetof(SEffectZapParams, mfMotionSpread)));
    l.AddNewProperty(kPropertyTypeFloat, "Motion Speed", param(offsetof(SEffectZapParams, mfMotionSpeed)));
    l.AddNewProperty(kPropertyTypeFloat, "Initial Segment Scale",
                     param(offsetof(SEffectZapParams, mfInitialSegmentScale)));
    l.AddNewProperty(kPropertyTypeFloat, "2nd Segment Scale", param(offsetof(SEffectZapParams, mfSecondSegmentScale)));
    l.AddNewProperty(kPropertyTypeFloat, "2nd-To-Last Segment Scale",
                     param(offsetof(SEffectZapParams, mfSecondToLastSegmentScale)));
    l.AddNewProperty(kPropertyTypeFloat, "Last Segment Scale", param(offsetof(SEffectZapParams, mfLastSegmentScale)));
    l.AddNewProperty(kPropertyTypeFloat, "Texture Velocity", param(offsetof(SEffectZapParams, mfTextureVelocity)));
    l.AddNewProperty(kPropertyTypeFloat, "TextureV per UnitDist",
                     param(offsetof(SEffectZapParams, mfTextureVPerUnitDistance)));
    if (!l.AllAdded())
        Log::Warning("CPlacedEffectZap", "a property type is not registered or a name repeats; not all properties "
                                         "are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Start Location", "CLocatable"},
        {"End Location", "CLocatable"},
        {"Sound Arch", "CSoundArchetype"},
        {"StartLoc Effect Arch", "CEffectArchetype"},
        {"EndLoc Effect Arch", "CEffectArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CPlacedEffectZap", takes);
}
#pragma GCC diagnostic pop

// After a disable the sound and effect pointers are already null and are still passed on here, so
// both destroy calls have to accept null.
CPlacedEffectZap::~CPlacedEffectZap()
{
    SoundManager::DestroySound(mpSound);
    mpSound = nullptr;
    // The effects are destroyed at once here, while _onDisable kills them and lets them run out.
    CVisual::DestroyObject(mpStartEffect);
    CVisual::DestroyObject(mpEndEffect);
    mpStartEffect = mpEndEffect = nullptr;
    // A zap destroyed while enabled must not stay in the render world's lists.
    _unregisterZap();
}

uint32_t CPlacedEffectZap::_onLink()
{
    // Zero means success. A failure of the base is returned unchanged, before the locations are
    // looked at.
    if (const uint32_t result = CNamedObject::_onLink())
        return result;
    // A reference that is empty and one that names an object of another class both end here.
    if (!ObjectReferenceAs<CLocatable>(mpStartLocation) || !ObjectReferenceAs<CLocatable>(mpEndLocation))
    {
        Qorv::Log::Warning("CPlacedEffectZap",
                           "\"%s\": \"Start Location\" or \"End Location\" names no placed "
                           "location",
                           GetName());
        return static_cast<uint32_t>(-1);
    }
    // Done only once the object is known to stay; the first enabling passes these same parameters
    // to mZap.Init.
    mZapParams.FixupParams(this);
    return 0;
}

// Writes both positions or neither, because both references are resolved before the first write.
// On false the caller's vectors are untouched: _onEnable then keeps its zeros, and
// PreCollideUpdate must not read its own.
bool CPlacedEffectZap::_getEnds(Qorv::Vector3& start, Qorv::Vector3& end) const
{
    const CLocatable* from = ObjectReferenceAs<CLocatable>(mpStartLocation);
    const CLocatable* to = ObjectReferenceAs<CLocatable>(mpEndLocation);
    if (!from || !to)
        return false;
    from->GetProvidedPos(start);
    to->GetProvidedPos(end);
    return true;
}

// Returns null when the reference is empty or not an effect archetype, or when what it makes is
// not an effect. Otherwise the caller owns the result, which is already placed and enabled.
CEffect* CPlacedEffectZap::_makeEndEffect(CGameObject* reference, const Qorv::Vector3& pos) const
{
    const CEffectArchetype* archetype = ObjectReferenceAs<CEffectArchetype>(reference);
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    CEffect* effect = CEffect::FromVisual(visual);
    if (!effect)
    {
        // The archetype may have made a visual that is not an effect. Nobody else holds it, so it
        // would leak if it were not destroyed here.
        CVisual::DestroyObject(visual);
        return nullptr;
    }
    // Placed before it is enabled, so that it does not start at some other position.
    effect->SetPos(pos);
    effect->Enable();
    return effect;
}

// Each piece is created only if it is not there yet, so a second enabling without a disable
// between adds no second sound or effect.
void CPlacedEffectZap::_onEnable()
{
    CNamedObject::_onEnable();
    mZap.Enable();
    Qorv::Vector3 start(0.0f, 0.0f, 0.0f);
    Qorv::Vector3 end(0.0f, 0.0f, 0.0f);
    // The result can be ignored: without both locations the pieces start at the origin set above.
    _getEnds(start, end);
    if (CSoundArchetype* archetype = ObjectReferenceAs<CSoundArchetype>(mpSoundArchetype))
        if (!mpSound)
        {
            mpSound = SoundManager::CreatePersistent(archetype);
            if (mpSound)
            {
                mpSound->Teleport(start, Qorv::Vector3(0.0f, 0.0f, 0.0f));
                // A persistent sound comes unstarted: the loop is meant to be heard.
                mpSound->Play();
            }
        }
    if (!mpStartEffect)
        mpStartEffect = _makeEndEffect(mpStartEffectArchetype, start);
    if (!mpEndEffect)
        mpEndEffect = _makeEndEffect(mpEndEffectArchetype, end);
    // mbZapBuilt is not cleared by _onDisable, so Init runs once in the object's life and later
    // enablings reuse the built zap.
    if (!mbZapBuilt)
    {
        mZap.Init(&mZapParams);
        mbZapBuilt = true;
    }
    // Either manager may be absent. The zap is then not registered for drawing, or the object gets
    // no updates, but the pieces above exist all the same.
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->RegisterObject(&mZap);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CPlacedEffectZap::_onDisable()
{
    CNamedObject::_onDisable();
    mZap.Disable();
    // The sound is dropped rather than paused, so the next enabling creates and starts a new one.
    SoundManager::DestroySound(mpSound);
    mpSound = nullptr;
    // The end effects run out as fire-and-forget effects.
    if (mpStartEffect)
        mpStartEffect->Kill();
    if (mpEndEffect)
        mpEndEffect->Kill();
    // After Kill the effects no longer belong to this object. Clearing the pointers keeps the
    // destructor from destroying them and lets the next enabling make new ones.
    mpStartEffect = mpEndEffect = nullptr;
    _unregisterZap();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

// Runs from both _onDisable and the destructor, so an object disabled before it is destroyed asks
// twice; the render world has to accept a zap it no longer lists.
void CPlacedEffectZap::_unregisterZap()
{
    if (CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(&mZap);
}

void CPlacedEffectZap::PreCollideUpdate(float dt)
{
    Qorv::Vector3 start;
    Qorv::Vector3 end;
    // Without both ends the whole step is skipped: the zap is neither moved nor advanced.
    if (!_getEnds(start, end))
        return;
    // The ends are set before the zap advances, so that Update works with this step's positions
    // and not the previous ones.
    mZap.UpdatePosition(start, end);
    mZap.Update(dt);
    // The sound follows the start location only. It and both effects are optional, hence the
    // separate checks.
    if (mpSound)
        mpSound->MoveToPos(start, dt);
    if (mpStartEffect)
        mpStartEffect->SetPos(start);
    if (mpEndEffect)
        mpEndEffect->SetPos(end);
}
