/*
 * Implements a camera that keeps its position and turns towards a target, plus the data block that
 * tunes it. The block publishes its two values as named properties; SetCameraParamsByName finds a
 * block through the current object registry and passes it to SetCameraParams, which copies the
 * tuning. Manage then refreshes only the look-at point.
 */
#include "game/player/CCameraTransition.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "game/actors/CGameOidAvatar.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CParamBlockCameraTransition, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockCameraTransition)
QORV_REGISTER_PROPERTY_LIST(CParamBlockCameraTransition)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockCameraTransition::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // Each property is found by its byte offset from the start of the whole block, reaching into
    // the nested mTuning, so moving either field needs no change here.
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Transition Time",
                     offsetof(CParamBlockCameraTransition, mTuning.mfTransitionTime));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Dampen Transition",
                     offsetof(CParamBlockCameraTransition, mTuning.mbDampenTransition));
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockCameraTransition", "a property type is not registered or a name repeats; "
                                                          "not all properties are read");
}
#pragma GCC diagnostic pop

CRuntimeTypeInfo CCameraTransition::s_ClassInfo("CCameraTransition");

const CRuntimeTypeInfo* CCameraTransition::GetClassID() const
{
    return &s_ClassInfo;
}

void* CCameraTransition::GetAs(const void* classInfo)
{
    // Class identity is the address of s_ClassInfo, not its name. The result is a bare void
    // pointer, so a caller must cast it to exactly the class it asked for.
    return classInfo == &s_ClassInfo ? this : CCamera::GetAs(classInfo);
}

void CCameraTransition::SnapBehindCamera(CCamera*)
{}

void CCameraTransition::SetCameraParams(const CParamBlockCameraTransition* block)
{
    if (block)
        mTuning = block->mTuning;
}

bool CCameraTransition::SetCameraParamsByName(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* named = registry && name ? registry->GetObjectByName(name) : nullptr;
    // An object with the right name but another class yields null here and counts as not found.
    auto* block =
        named ? static_cast<CParamBlockCameraTransition*>(named->GetAs(&CParamBlockCameraTransition::s_ClassInfo))
              : nullptr;
    if (!block)
        return false;
    SetCameraParams(block);
    return true;
}

void CCameraTransition::Manage(float)
{
    // The target is not owned, so it must be cleared before the avatar goes away. Without one the
    // last look-at point stays.
    if (mpTarget)
        mpTarget->GetProvidedPos(mData.mLookAt);
}
