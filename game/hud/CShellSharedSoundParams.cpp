/*
 * Plays interface sounds by slot number from one shared block of references. InitPropertyList maps
 * a label to each element of mapSounds, the stream fills them in, and PlayShellSound fetches the
 * archetype through GetSound on the current instance. Callers need no block of their own, because
 * the entry point is static and stays silent when there is none.
 */
#include "game/hud/CShellSharedSoundParams.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CShellSharedSoundParams, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CShellSharedSoundParams)

CShellSharedSoundParams* CShellSharedSoundParams::spInstance = nullptr;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CShellSharedSoundParams::InitPropertyList()
{
    // The position in this table is the slot number, so the order must follow EShellSound: "Weapon
    // Menu Enter" is 0 and "Error" is 16. A label moved here without its enum value would make
    // menus play the wrong sound.
    static const char* const kLabels[kNumShellSounds] = {
        "Weapon Menu Enter",     "Weapon Menu Exit",   "Weapon Menu Cursor Over", "PK Menu Enter",
        "PK Menu Exit",          "PK Menu Cursor Over", "Entry Menu Enter",       "Entry Menu Exit",
        "Entry Menu Cursor Over", "Arrow Menu Expand", "Arrow Menu Collapse",     "Arrow Menu Scroll Up Down",
        "Scroll Page",           "Scroll Up/Down",     "Accept/OK",               "Back",
        "Error"};
    for (int i = 0; i < kNumShellSounds; ++i)
    {
        // One property per array element, found by stepping a pointer's size from the start of
        // mapSounds. With 8-byte pointers, slot 3 ("PK Menu Enter") lies 24 bytes in.
        sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, kLabels[i],
                                     static_cast<unsigned int>(offsetof(CShellSharedSoundParams, mapSounds) +
                                                               i * sizeof(void*)));
        // Each is played as a sound archetype: the linker drops an object of another class.
        Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, kLabels[i], "CSoundArchetype");
    }
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CShellSharedSoundParams", "a property type is not registered or a name repeats; not all "
                                                      "properties are read");
}
#pragma GCC diagnostic pop

// The first one made stays the one played from.
CShellSharedSoundParams::CShellSharedSoundParams()
{
    if (!spInstance)
        spInstance = this;
}

// Any one destroyed leaves none, even when it was not the one played from.
CShellSharedSoundParams::~CShellSharedSoundParams()
{
    spInstance = nullptr;
}

CSoundArchetype* CShellSharedSoundParams::GetSound(int slot) const
{
    // Keeps the array read in range for any int: 16 is the last slot accepted, while -1 and 17
    // give null.
    if (slot < 0 || slot >= kNumShellSounds)
        return nullptr;
    return ObjectReferenceAs<CSoundArchetype>(mapSounds[slot]);
}

void CShellSharedSoundParams::PlayShellSound(EShellSound sound)
{
    Qorv::CallTrace::Record("CShellSharedSoundParams::PlayShellSound", sound);
    // A missing block, an empty slot and an object of another class all end as null here, so menus
    // can call this without checking first.
    if (CSoundArchetype* archetype = spInstance ? spInstance->GetSound(sound) : nullptr)
        SoundManager::PlayFireAndForget(archetype);
}
