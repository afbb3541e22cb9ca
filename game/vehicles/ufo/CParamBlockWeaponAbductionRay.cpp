/*
 * Binds the ray's tuning values to named properties, derives working values once they are read,
 * and refuses a block that lacks what the ray needs. InitPropertyList ties labels to member
 * offsets, _onPostStuff computes the squared tether length, the reticule line and the spin, and
 * _onLink checks the heights and the required meshes. GetReticuleScale uses the derived slope and
 * intercept, so it gives 1 until _onPostStuff has run. Effects, sounds and rumbles are held as
 * untyped references and get their type in the accessors.
 */
#include "game/vehicles/ufo/CParamBlockWeaponAbductionRay.h"

#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/state/CVibration.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponAbductionRay, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponAbductionRay)

namespace {

constexpr float kAbductRayDegreesToRadians = 0.01745329f;

} // namespace

// Only the two colours need values here, 255 in each of their four channels; the other members
// have defaults in the class.
CParamBlockWeaponAbductionRay::CParamBlockWeaponAbductionRay()
    : mTetherColor(255, 255, 255, 255), mDrainColor(255, 255, 255, 255)
{}

CParamBlockWeaponAbductionRay::~CParamBlockWeaponAbductionRay() = default;

// With heights 10 and 30 and a min scale of 0.5, the slope is -0.025 and the intercept 1.25, so
// height 20 gives 0.75. Height 50 is taken as 30 and gives 0.5.
float CParamBlockWeaponAbductionRay::GetReticuleScale(float height) const
{
    float h = height < mfRetScaleMinHeight ? mfRetScaleMinHeight : height;
    // The upper bound is applied last, so it wins if the two heights are in reverse order.
    h = h > mfRetScaleMaxHeight ? mfRetScaleMaxHeight : h;
    return mfReticuleScaleIntercept + mfReticuleScaleSlope * h;
}

// The reference is kept as a void pointer and typed here, so callers need no cast of their own.
// The other effect and sound accessors work the same way.
CEffectArchetype* CParamBlockWeaponAbductionRay::GetTetherEndEffect() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpTetherEndEffect);
}

CEffectArchetype* CParamBlockWeaponAbductionRay::GetDrainEffect() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpDrainEffect);
}

CSoundArchetype* CParamBlockWeaponAbductionRay::GetTetherLoopSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpTetherLoopSound);
}

CSoundArchetype* CParamBlockWeaponAbductionRay::GetDrainLoopSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpDrainLoopSound);
}

CSoundArchetype* CParamBlockWeaponAbductionRay::GetAbductSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpAbductSound);
}

// One accessor serves the five CVibration references: the caller passes the member itself, such as
// mpPickupVib, and nothing else of the block is read. The drain sequence is of another class and
// has its own accessor.
const CVibration* CParamBlockWeaponAbductionRay::GetVibration(void* field) const
{
    return ObjectReferenceAs<CVibration>(field);
}

const CVibrationSequence* CParamBlockWeaponAbductionRay::GetDrainVibSequence() const
{
    return ObjectReferenceAs<CVibrationSequence>(mpDrainVibSeq);
}

uint32_t CParamBlockWeaponAbductionRay::_onPostStuff()
{
    // A base failure ends the step before anything is derived: the squared length stays 0, the
    // reticule scale stays 1 and the spin stays in degrees.
    const uint32_t result = CParamBlockWeapon::_onPostStuff();
    if (result != 0)
        return result;
    // Kept so that a squared distance can be compared with the limit without a square root. It
    // does not follow later changes of mfMaxTetherLength.
    mfMaxTetherLengthSquared = mfMaxTetherLength * mfMaxTetherLength;
    const float span = mfRetScaleMaxHeight - mfRetScaleMinHeight;
    // Equal heights give no line; the link refuses such a block, the scale stays 1 meanwhile.
    mfReticuleScaleSlope = span != 0.0f ? (mfReticuleMinScale - 1.0f) / span : 0.0f;
    // Solves the line for its value at height 0, so that it passes through scale 1 at the min
    // height. A slope of 0 leaves the intercept at 1.
    mfReticuleScaleIntercept = 1.0f - mfReticuleScaleSlope * mfRetScaleMinHeight;
    // Converts the value in place, 90 degrees becoming about 1.5708 radians, so this must run once
    // for each reading of the property; a second run would scale it again.
    mfReticuleSpinVelocity *= kAbductRayDegreesToRadians;
    return 0;
}

uint32_t CParamBlockWeaponAbductionRay::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // Exact equality is the same condition that made _onPostStuff fall back to a slope of 0, so a
    // block with that fallback does not pass the link.
    if (mfRetScaleMaxHeight == mfRetScaleMinHeight)
    {
        Qorv::Log::Error("Weapons",
                         "an abduction ray block's \"Ret Scale Max Height\" equals its \"Ret Scale Min "
                         "Height (scale=1)\" (%g): the reticule scale has no slope",
                         static_cast<double>(mfRetScaleMaxHeight));
        return static_cast<uint32_t>(-1);
    }
    // Pairs each required mesh with its property label, so the log names the entry to fill in. The
    // labels repeat those in InitPropertyList and must be kept in step with them.
    const struct
    {
        const Qorv::RenderObject* mpObject;
        const char* mpLabel;
    } required[] = {{mpReticuleNoTarget, "Targeting Reticule No Targ"},
                    {mpReticuleHasTarget, "Targeting Reticule Has Targ"},
                    {mpAbductionBeam, "Abduction Beam"}};
    // The first missing mesh ends the link, so a block that lacks several reports one at a time.
    // Textures, effects, sounds and rumbles are not tested here and may still be null after a
    // successful link.
    for (const auto& entry : required)
        if (!entry.mpObject)
        {
            Qorv::Log::Error("Weapons", "an abduction ray block has no \"%s\"", entry.mpLabel);
            return static_cast<uint32_t>(-1);
        }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponAbductionRay::InitPropertyList()
{
    using B = CParamBlockWeaponAbductionRay;
    using namespace Qorv;
    // Each row gives a type, a label and the member's offset; the asset rows add a resource type.
    // The type must match the member, since an offset carries no type of its own. The two drain
    // rates share one array, so level 1 sits one float after the base rate. The squared length,
    // slope and intercept have no row because _onPostStuff computes them.
    const Qorv::PropertyList::SField fields[] = {
        {kPropertyTypeFloat, "Targeting Radius", offsetof(B, mfTargetingRadius)},
        {kPropertyTypeFloat, "Human Abduction Speed", offsetof(B, mfHumanAbductionSpeed)},
        {kPropertyTypeFloat, "Ideal Tether Length", offsetof(B, mfIdealTetherLength)},
        {kPropertyTypeFloat, "Max Tether Length", offsetof(B, mfMaxTetherLength)},
        {kPropertyTypeFloat, "Too Close Below Dist", offsetof(B, mfTooCloseBelowDist)},
        {kPropertyTypeFloat, "Min Ground Clearance", offsetof(B, mfMinGroundClearance)},
        {kPropertyTypeFloat, "Spring Constant- Vertical", offsetof(B, mfSpringVertical)},
        {kPropertyTypeFloat, "Spring Constant- Horizontal", offsetof(B, mfSpringHorizontal)},
        {kPropertyTypeFloat, "Damping Constant- Vertical", offsetof(B, mfDampingVertical)},
        {kPropertyTypeFloat, "Damping Constant- Horizontal", offsetof(B, mfDampingHorizontal)},
        {kPropertyTypeAsset, "Targeting Reticule No Targ", offsetof(B, mpReticuleNoTarget), "RENDEROB"},
        {kPropertyTypeAsset, "Targeting Reticule Has Targ", offsetof(B, mpReticuleHasTarget), "RENDEROB"},
        {kPropertyTypeFloat, "Reticule Spin Velocity (Deg/sec)", offsetof(B, mfReticuleSpinVelocity)},
        {kPropertyTypeFloat, "Reticule Min Scale", offsetof(B, mfReticuleMinScale)},
        {kPropertyTypeFloat, "Ret Scale Max Height", offsetof(B, mfRetScaleMaxHeight)},
        {kPropertyTypeFloat, "Ret Scale Min Height (scale=1)", offsetof(B, mfRetScaleMinHeight)},
        {kPropertyTypeAsset, "Abduction Beam", offsetof(B, mpAbductionBeam), "RENDEROB"},
        {kPropertyTypeFloat, "Abduction Y Offset", offsetof(B, mfAbductionYOffset)},
        {kPropertyTypeAsset, "Tether Texture", offsetof(B, mpTetherTexture), "TEXTUREREF"},
        {kPropertyTypeColor, "Tether Color", offsetof(B, mTetherColor)},
        {kPropertyTypeInstance, "Effect Arch- Tether End", offsetof(B, mpTetherEndEffect)},
        {kPropertyTypeAsset, "Drain Texture", offsetof(B, mpDrainTexture), "TEXTUREREF"},
        {kPropertyTypeColor, "Drain Color", offsetof(B, mDrainColor)},
        {kPropertyTypeInstance, "Effect Arch- Drain", offsetof(B, mpDrainEffect)},
        {kPropertyTypeInstance, "Tether Loop Sound Ref", offsetof(B, mpTetherLoopSound)},
        {kPropertyTypeInstance, "Drain Loop Sound Arch", offsetof(B, mpDrainLoopSound)},
        {kPropertyTypeInstance, "Abduct Sound Arch", offsetof(B, mpAbductSound)},
        {kPropertyTypeInstance, "Switch To Vib.", offsetof(B, mpSwitchToVib)},
        {kPropertyTypeInstance, "Pickup Vib.", offsetof(B, mpPickupVib)},
        {kPropertyTypeInstance, "Abduct Vib.", offsetof(B, mpAbductVib)},
        {kPropertyTypeInstance, "Drain Death Vib.", offsetof(B, mpDrainDeathVib)},
        {kPropertyTypeInstance, "Invalid Target Vib.", offsetof(B, mpInvalidTargetVib)},
        {kPropertyTypeInstance, "Drain Vib. Seq.", offsetof(B, mpDrainVibSeq)},
        {kPropertyTypeFloat, "Drain Rate Base (HP/SEC)", offsetof(B, mafDrainRate)},
        {kPropertyTypeFloat, "Drain Rate Level 1 (HP/SEC)", offsetof(B, mafDrainRate) + sizeof(float)},
    };
    sPropertyList.AddNewProperties(fields);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponAbductionRay", "a property type is not registered or a name repeats; "
                                                            "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Effect Arch- Tether End", "CEffectArchetype"},
        {"Effect Arch- Drain", "CEffectArchetype"},
        {"Tether Loop Sound Ref", "CSoundArchetype"},
        {"Drain Loop Sound Arch", "CSoundArchetype"},
        {"Abduct Sound Arch", "CSoundArchetype"},
        {"Drain Vib. Seq.", "CVibrationSequence"},
        {"Switch To Vib.", "CVibration"},
        {"Pickup Vib.", "CVibration"},
        {"Abduct Vib.", "CVibration"},
        {"Drain Death Vib.", "CVibration"},
        {"Invalid Target Vib.", "CVibration"},
    };
    // Entries are tied to properties by name, so a label renamed in the field table must be
    // renamed here as well. All eleven instance properties of that table have an entry.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponAbductionRay", takes);
}
#pragma GCC diagnostic pop
