/*
 * Loads a collision material's projectile flag and its impact, footstep and car sounds.
 * InitPropertyList registers the sounds as fields of each block but the flag as one static shared
 * by all blocks. _onPostStuff therefore copies that static into the block's own muFlags, and
 * _onLink later filters the sound references by class. Both let the base class go first and stop
 * at its first non-zero result.
 */
#include "game/state/CQexCollisionMaterialParams.h"

#include <cstddef>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CQexCollisionMaterialParams, CCollisionMaterialParams)
QORV_REGISTER_PROPERTY_LIST(CQexCollisionMaterialParams)

bool CQexCollisionMaterialParams::sbProjectilesPassThrough = false;

// The sound pointers are raw, so destroying a block does not delete the sounds.
CQexCollisionMaterialParams::~CQexCollisionMaterialParams() = default;

uint32_t CQexCollisionMaterialParams::_onPostStuff()
{
    const uint32_t result = CCollisionMaterialParams::_onPostStuff();
    if (result != 0)
        return result;
    // The static is overwritten when another block's value is read, so this block keeps its own
    // copy in bit 0x80. The other bits are preserved: flags 0x03 become 0x83 when set, and 0x83
    // goes back to 0x03 when cleared.
    if (sbProjectilesPassThrough)
        muFlags |= kFlagProjectilesPassThrough;
    else
        muFlags &= static_cast<uint8_t>(~kFlagProjectilesPassThrough);
    return 0;
}

uint32_t CQexCollisionMaterialParams::_onLink()
{
    const uint32_t result = CCollisionMaterialParams::_onLink();
    if (result != 0)
        return result;
    // Holds the addresses of the fields, so that the loop can write the filtered pointer back. A
    // new sound field has to be added here as well as to both tables in InitPropertyList.
    CSoundArchetype** sounds[] = {&mpZethFootstep,  &mpZethLand,        &mpHumanMaleFootstep, &mpHumanFemaleFootstep,
                                  &mpHumanMaleLand, &mpHumanFemaleLand, &mpBallisticSmall,    &mpBallisticLarge,
                                  &mpEnergy,        &mpCarBraking,      &mpCarSkidding};
    // Level data may name objects of any class: references of the wrong kind are dropped.
    for (CSoundArchetype** sound : sounds)
        *sound = ObjectReferenceAs<CSoundArchetype>(*sound);
    // A dropped sound does not fail the link; only the base class's result can.
    return 0;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CQexCollisionMaterialParams::InitPropertyList()
{
    struct SSound
    {
        const char* mpLabel;
        size_t muOffset;
    };
    // Each label is repeated in the class table below, so the two spellings must change together,
    // including "Car- Breaking", which fills mpCarBraking.
    static const SSound kSounds[] = {
        {"Zeth- Footstep Sound", offsetof(CQexCollisionMaterialParams, mpZethFootstep)},
        {"Zeth- Land Sound", offsetof(CQexCollisionMaterialParams, mpZethLand)},
        {"Human- Male Footstep Sound", offsetof(CQexCollisionMaterialParams, mpHumanMaleFootstep)},
        {"Human- Female Footstep Sound", offsetof(CQexCollisionMaterialParams, mpHumanFemaleFootstep)},
        {"Human- Male Land Sound", offsetof(CQexCollisionMaterialParams, mpHumanMaleLand)},
        {"Human- Female Land Sound", offsetof(CQexCollisionMaterialParams, mpHumanFemaleLand)},
        {"Projectile- Ballistic Small", offsetof(CQexCollisionMaterialParams, mpBallisticSmall)},
        {"Projectile- Ballistic Large", offsetof(CQexCollisionMaterialParams, mpBallisticLarge)},
        {"Projectile- Energy", offsetof(CQexCollisionMaterialParams, mpEnergy)},
        {"Car- Breaking", offsetof(CQexCollisionMaterialParams, mpCarBraking)},
        {"Car- Skidding", offsetof(CQexCollisionMaterialParams, mpCarSkidding)},
    };
    // Added by address because a static member has no offset within the block.
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Projectiles Pass Through", &sbProjectilesPassThrough);
    for (const SSound& sound : kSounds)
        sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, sound.mpLabel,
                                     static_cast<unsigned int>(sound.muOffset));
    // One test after the loop covers the flag and all the sounds; a failure is logged and the
    // set-up continues.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CQexCollisionMaterialParams", "a property type is not registered or a name repeats; not "
                                                          "all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Zeth- Footstep Sound", "CSoundArchetype"},
        {"Zeth- Land Sound", "CSoundArchetype"},
        {"Human- Male Footstep Sound", "CSoundArchetype"},
        {"Human- Female Footstep Sound", "CSoundArchetype"},
        {"Human- Male Land Sound", "CSoundArchetype"},
        {"Human- Female Land Sound", "CSoundArchetype"},
        {"Projectile- Ballistic Small", "CSoundArchetype"},
        {"Projectile- Ballistic Large", "CSoundArchetype"},
        {"Projectile- Energy", "CSoundArchetype"},
        {"Car- Breaking", "CSoundArchetype"},
        {"Car- Skidding", "CSoundArchetype"},
    };
    // Names the accepted class for the linker, ahead of the check that _onLink makes on the
    // pointers themselves.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CQexCollisionMaterialParams", takes);
}
#pragma GCC diagnostic pop
