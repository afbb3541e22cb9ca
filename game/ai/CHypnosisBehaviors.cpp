/*
 * Keeps a table of four behaviour blocks that placed data fills in and a static lookup reads.
 * Properties write the references into mapLevels, _onLink replaces each with a checked pointer,
 * and GetHypnosisBehaviorParams then reads the table through spInstance.
 */
#include "game/ai/CHypnosisBehaviors.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CHypnosisBehaviors, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CHypnosisBehaviors)

CHypnosisBehaviors* CHypnosisBehaviors::spInstance = nullptr;

CHypnosisBehaviors::CHypnosisBehaviors()
{
    spInstance = this;
}

CHypnosisBehaviors::~CHypnosisBehaviors()
{
    if (spInstance == this)
        spInstance = nullptr;
}

CParamBlockBehavior* CHypnosisBehaviors::GetHypnosisBehaviorParams(unsigned int, unsigned int level)
{
    // A level without a table is a normal case, so it gives null with no log entry.
    if (!spInstance)
        return nullptr;
    if (level >= kLevelCount)
    {
        Qorv::Log::Warning("AI", "hypnosis level %u has no behaviour: the levels are 0 to %u", level, kLevelCount - 1);
        return nullptr;
    }
    return spInstance->mapLevels[level];
}

uint32_t CHypnosisBehaviors::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    for (unsigned int level = 0; level < kLevelCount; ++level)
    {
        // The reference as read is kept so that the warning below can tell a slot naming a wrong
        // object from one left empty, which stays silent.
        CParamBlockBehavior* named = mapLevels[level];
        mapLevels[level] = ObjectReferenceAs<CParamBlockBehavior>(named);
        if (named && !mapLevels[level])
            Qorv::Log::Warning("AI", "\"%s\": \"Level %u\" is not a behaviour block; that level gives none", GetName(),
                               level);
    }
    // Succeeds even after a warning: one bad level costs only its own slot, not the whole table.
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHypnosisBehaviors::InitPropertyList()
{
    static const char* const kLabels[kLevelCount] = {"Level 0", "Level 1", "Level 2", "Level 3"};
    for (unsigned int level = 0; level < kLevelCount; ++level)
    {
        // Each label maps to one array slot: with 8-byte pointers, "Level 2" lands 16 bytes past
        // the start of mapLevels.
        sPropertyList.AddNewProperty(
            Qorv::Game::InstanceProperty::kTypeId, kLabels[level],
            static_cast<unsigned int>(offsetof(CHypnosisBehaviors, mapLevels) + level * sizeof(CParamBlockBehavior*)));
        // The linker drops an object that is no behaviour block.
        Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, kLabels[level], "CParamBlockBehavior");
    }
}
#pragma GCC diagnostic pop
