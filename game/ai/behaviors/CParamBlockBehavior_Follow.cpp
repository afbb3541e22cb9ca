/*
 * Makes the follow block placeable, ties its data labels to its fields and builds a B_Follow from
 * it. Nothing here converts the loaded values, so the distances stay in plain units, not squares.
 */
#include "game/ai/behaviors/CParamBlockBehavior_Follow.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Follow.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Follow, CParamBlockBehavior_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Follow)

CParamBlockBehavior_Follow::CParamBlockBehavior_Follow() = default;
CParamBlockBehavior_Follow::~CParamBlockBehavior_Follow() = default;

// Each call makes a separate behaviour and hands it this block's address; the caller takes over
// the creator's reference.
B_Base* CParamBlockBehavior_Follow::MakeBehavior() const
{
    return new B_Follow(this);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// An entry reaches its field only by byte offset, so the type id must match the field's real type;
// the compiler can't check the pair.
void CParamBlockBehavior_Follow::InitPropertyList()
{
    using P = CParamBlockBehavior_Follow;
    // offsetof yields a size_t while the list is given an unsigned int, so the narrowing is done
    // once here.
    auto at = [](uint32_t type, const char* name, size_t offset) {
        sPropertyList.AddNewProperty(type, name, static_cast<unsigned int>(offset));
    };
    at(Qorv::StringProperty::kTypeId, "Follow Target's Name", offsetof(P, macFollowTargetName));
    at(Qorv::FloatProperty::kTypeId, "Follow Distance", offsetof(P, mfFollowDistance));
    at(Qorv::FloatProperty::kTypeId, "Interpolate Distance", offsetof(P, mfInterpolateDistance));
    at(Qorv::FloatProperty::kTypeId, "Side Offset", offsetof(P, mfSideOffset));
    at(Qorv::FloatProperty::kTypeId, "Forward Offset", offsetof(P, mfForwardOffset));
    at(Qorv::BoolProperty::kTypeId, "Don't fight", offsetof(P, mbDontFight));
    at(Qorv::BoolProperty::kTypeId, "Abort When Hit", offsetof(P, mbAbortWhenHit));
    at(Qorv::BoolProperty::kTypeId, "Face away when idle", offsetof(P, mbFaceAwayWhenIdle));
}
#pragma GCC diagnostic pop
