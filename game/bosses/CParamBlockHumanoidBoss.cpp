/*
 * Registers the tuning shared by the walking bosses, between the AI human's block and the blocks
 * of single bosses such as the rock star's. InitPropertyList adds the melee, taunt and sound rows
 * and limits each reference to one class; the getters give those references their types. No step
 * after loading is added here, so the values stay as read.
 */
#include "game/bosses/CParamBlockHumanoidBoss.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockHumanoidBoss, CParamBlockAIHuman)
QORV_REGISTER_PROPERTY_LIST(CParamBlockHumanoidBoss)

CParamBlockHumanoidBoss::~CParamBlockHumanoidBoss() = default;

// The result is const because the block is shared tuning data to read, while the sound getters
// below return non-const archetypes.
const CParamBlockStunAndDamage* CParamBlockHumanoidBoss::GetMeleeStunAndDamage() const
{
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mpMeleeStunAndDamage);
}

CSoundArchetype* CParamBlockHumanoidBoss::GetMeleeSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpMeleeSoundArch);
}

CSoundArchetype* CParamBlockHumanoidBoss::GetAmbientSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpAmbientSoundArch);
}

// Kept apart from the ambient sound, so a block may name either, both or neither.
CSoundArchetype* CParamBlockHumanoidBoss::GetWaterSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpWaterSoundArch);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Lists only the rows this class adds. The file's macros name CParamBlockAIHuman as its parent,
// and a derived block such as CParamBlockAIRockstar lists its own rows in the same way.
void CParamBlockHumanoidBoss::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using B = CParamBlockHumanoidBoss;
    constexpr uint32_t kFloat = Qorv::kPropertyTypeFloat;
    constexpr uint32_t kInstance = Qorv::kPropertyTypeInstance;
    // Type and offset have to agree row by row, since nothing checks that a kFloat row points at a
    // float.
    const Field fields[] = {
        {kInstance, "Melee Stun and Damage", offsetof(B, mpMeleeStunAndDamage)},
        {kFloat, "Melee Zone Offset", offsetof(B, mfMeleeZoneOffset)},
        {kFloat, "Min Taunt Delay", offsetof(B, mfMinTauntDelay)},
        {kFloat, "Max Taunt Delay", offsetof(B, mfMaxTauntDelay)},
        {kInstance, "Melee Sound Arch", offsetof(B, mpMeleeSoundArch)},
        {kInstance, "Ambient Sound Arch", offsetof(B, mpAmbientSoundArch)},
        {kInstance, "Water Sound Arch", offsetof(B, mpWaterSoundArch)},
    };
    sPropertyList.AddNewProperties(fields);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Melee Stun and Damage", "CParamBlockStunAndDamage"},
        {"Melee Sound Arch", "CSoundArchetype"},
        {"Ambient Sound Arch", "CSoundArchetype"},
        {"Water Sound Arch", "CSoundArchetype"},
    };
    // The four labels match the four kInstance rows above; a new reference row needs an entry in
    // both tables.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockHumanoidBoss", takes);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockHumanoidBoss", "a property type is not registered or a name repeats; not all "
                                                      "properties are read");
}
#pragma GCC diagnostic pop
