/*
 * Carries a bundle from its pose to its death. Fire stores the pose, then either fires in the same
 * call or starts a countdown that PreCollideUpdate runs down. Both ways, like DoFireAndForget, end
 * in _fire, which makes the parts through the archetype and retires the bundle. The archetype must
 * be set before that, or the bundle dies without making a part.
 */
#include "framework/visual/CLocatableBundle.h"

#include "engine/core/math/QuatMath.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CLocatableBundleArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CLocatableBundle, CPlacedLocatable)

namespace {

// Recipes that name each other would fire forever: nesting stops here.
constexpr unsigned int kMaxFireNesting = 8;
unsigned int suFireNesting = 0;

// Made at run time by its archetype; no property list of its own.

} // namespace

CLocatableBundle::~CLocatableBundle() = default;

void CLocatableBundle::SetArchetype(CObjectArchetype& archetype)
{
    mpArchetype = static_cast<CLocatableBundleArchetype*>(archetype.GetAs(&CLocatableBundleArchetype::s_ClassInfo));
}

// A bundle from a level stream takes its own placement (the placed-locatable
// step restores it first); one made at run time is placed by Fire or a teleport.
uint32_t CLocatableBundle::_onInit()
{
    if (const uint32_t result = CPlacedLocatable::_onInit())
        return result;
    if (CGameObject::sbInitObjectsFromStream)
    {
        Qorv::Vector3 scale;
        // The scale is dropped: a bundle keeps only position and rotation.
        StuffedMatrixBreakdown(mPosition, scale, mRotation);
    }
    return 0;
}

void CLocatableBundle::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    mPosition = pos;
    mRotation = rot;
}

void CLocatableBundle::Fire(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    mPosition = pos;
    mRotation = rot;
    if (!mpArchetype || mpArchetype->GetDelay() <= 0.0f)
    {
        _fire();
        return;
    }
    mfCountdown = mpArchetype->GetDelay();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CLocatableBundle::PreCollideUpdate(float dt)
{
    // Firing needs a countdown below zero: a delay of 0.5 with steps of 0.25 reaches exactly 0 on
    // the second pass and fires on the third.
    mfCountdown -= dt;
    if (mfCountdown < 0.0f)
        _fire();
}

void CLocatableBundle::DoFireAndForget()
{
    _fire();
}

void CLocatableBundle::_fire()
{
    if (mbFired)
        return;
    // Set before the parts are made, so a call that comes back to this bundle meanwhile returns
    // above.
    mbFired = true;
    // The outermost bundle sees 0 and the eighth sees 7; a ninth sees 8, makes nothing, but is
    // still retired below.
    if (suFireNesting >= kMaxFireNesting)
        Qorv::Log::Warning("CLocatableBundle", "%s: bundles nested %u deep; its parts are not fired", GetName(),
                           suFireNesting);
    else
    {
        ++suFireNesting;
        for (unsigned int i = 0; i < CLocatableBundleArchetype::kMaxParts; ++i)
            _fireBundlePart(i);
        --suFireNesting;
    }
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    CGameObject::MarkObjectForDeath(this);
}

CLocatable* CLocatableBundle::_fireBundlePart(unsigned int index)
{
    const CLocatableBundleArchetype::SPart* part = mpArchetype ? mpArchetype->GetPart(index) : nullptr;
    if (!part || !mpArchetype->GetPartMaker(index))
        return nullptr;
    Qorv::Vector3 turned;
    Qorv::QuatTransformVector(turned, part->mOffset, mRotation);
    const Qorv::Vector3 pos = mPosition + turned;
    const Qorv::Quat rot = mRotation * part->mRotation;
    CLocatable* made = mpArchetype->MakePartLocatable(index);
    if (!made)
        return nullptr;
    // The pose must be in place first: a part that is itself a bundle fires from its stored pose.
    made->ControlTeleport(pos, rot, Qorv::Vector3::ZERO);
    made->DoFireAndForget();
    return made;
}
