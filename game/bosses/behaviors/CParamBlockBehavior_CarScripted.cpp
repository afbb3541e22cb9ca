/*
 * Feeds the two scripted car runs their settings and makes their behaviours. The drop-off block
 * reads its locator into one static slot shared by all such blocks and copies place and yaw out
 * when it links, so that has to happen before another record overwrites the slot. The ram block
 * reads straight into its own fields, which start at marks that let the post step tell a missing
 * value from a written 0.
 */
#include "game/bosses/behaviors/CParamBlockBehavior_CarScripted.h"

#include <cstddef>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/bosses/behaviors/B_CarScripted.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_CarDropoff, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_CarDropoff)
QORV_REGISTER_PLACEABLE(CParamBlockBehavior_CarRam, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_CarRam)

void* CParamBlockBehavior_CarDropoff::spStagedDropoffLocator = nullptr;

CParamBlockBehavior_CarDropoff::~CParamBlockBehavior_CarDropoff()
{
    // The staged reference may name a locator of the level going away with
    // this block; a block of a later level must not inherit it.
    spStagedDropoffLocator = nullptr;
}
CParamBlockBehavior_CarRam::~CParamBlockBehavior_CarRam() = default;

B_Base* CParamBlockBehavior_CarDropoff::MakeBehavior() const
{
    return new B_CarDropoff(this);
}

B_Base* CParamBlockBehavior_CarRam::MakeBehavior() const
{
    return new B_CarRam(this);
}

uint32_t CParamBlockBehavior_CarDropoff::_onLink()
{
    // A failed base link is passed on before the locator is read, leaving place and yaw as they
    // were.
    const uint32_t result = CParamBlockBehavior::_onLink();
    if (result != 0)
        return result;
    if (CLocatable* locator = ObjectReferenceAs<CLocatable>(spStagedDropoffLocator))
    {
        Qorv::Quat rot;
        locator->GetProvidedPos(mDropoffPos);
        locator->GetProvidedRot(rot);
        mfDropoffYaw = Qorv::muGetYawFromQuat(rot);
    }
    return 0;
}

// The base result is kept and returned at the end, so the marks are replaced even when it reports
// a failure. The exact float comparison works because an unread field still holds the very
// constant it was given. A record lacking just the miss distance gives count 1 and one warning.
uint32_t CParamBlockBehavior_CarRam::_onPostStuff()
{
    const uint32_t result = CParamBlockBehavior::_onPostStuff();
    const char* missing[3] = {};
    int count = 0;
    if (muJustDropOff == kUnread)
    {
        muJustDropOff = 0;
        missing[count++] = "Just Drop Off";
    }
    if (mfDropOffDistance == kUnreadF)
    {
        mfDropOffDistance = 0.0f;
        missing[count++] = "Drop Off Distance";
    }
    if (mfMaxMissDistance == kUnreadF)
    {
        mfMaxMissDistance = 0.0f;
        missing[count++] = "Max Miss Distance";
    }
    for (int i = 0; i < count; ++i)
        Qorv::Log::Warning("AI", "\"%s\": no \"%s\"; it reads 0", GetName(), missing[i]);
    return result;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_CarDropoff::InitPropertyList()
{
    // An address, not an offset: the slot is static, so every block's record lands in the same
    // place.
    sPropertyList.AddNewPropertyAt(Qorv::Game::InstanceProperty::kTypeId, "Dropoff position", &spStagedDropoffLocator);
    // The linker drops an object that has no place.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Dropoff position", "CLocatable");
}

void CParamBlockBehavior_CarRam::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_CarRam;
    // These names are repeated by hand in the post step's warnings; change both together.
    const Field fields[] = {
        {Qorv::kPropertyTypeBool, "Just Drop Off", offsetof(P, muJustDropOff)},
        {Qorv::kPropertyTypeFloat, "Drop Off Distance", offsetof(P, mfDropOffDistance)},
        {Qorv::kPropertyTypeFloat, "Max Miss Distance", offsetof(P, mfMaxMissDistance)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
