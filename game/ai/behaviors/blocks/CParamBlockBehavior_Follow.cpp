/*
 * Makes the follow block placeable, describes its fields to the property system and builds a
 * B_Follow from it. A property that the data leaves out keeps the default set in the class, such
 * as a follow distance of 3.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Follow.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Follow.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Follow, CParamBlockBehavior_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Follow)

CParamBlockBehavior_Follow::CParamBlockBehavior_Follow() = default;
CParamBlockBehavior_Follow::~CParamBlockBehavior_Follow() = default;

// The behaviour is given this block's address, not a copy of its values; the caller takes over the
// new object's reference.
B_Base* CParamBlockBehavior_Follow::MakeBehavior() const
{
    return new B_Follow(this);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The class has virtual functions, so it isn't standard layout and offsetof on it draws the GCC
// warning that is silenced around this function.
void CParamBlockBehavior_Follow::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Follow;
    // The target's name is a char array of 32 inside the object, so its offset is that of the text
    // itself, with room for 31 characters and the terminator.
    const Field fields[] = {
        {Qorv::kPropertyTypeString, "Follow Target's Name", offsetof(P, macFollowTargetName)},
        {Qorv::kPropertyTypeFloat, "Follow Distance", offsetof(P, mfFollowDistance)},
        {Qorv::kPropertyTypeFloat, "Interpolate Distance", offsetof(P, mfInterpolateDistance)},
        {Qorv::kPropertyTypeFloat, "Side Offset", offsetof(P, mfSideOffset)},
        {Qorv::kPropertyTypeFloat, "Forward Offset", offsetof(P, mfForwardOffset)},
        {Qorv::kPropertyTypeBool, "Don't fight", offsetof(P, mbDontFight)},
        {Qorv::kPropertyTypeBool, "Abort When Hit", offsetof(P, mbAbortWhenHit)},
        {Qorv::kPropertyTypeBool, "Face away when idle", offsetof(P, mbFaceAwayWhenIdle)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
