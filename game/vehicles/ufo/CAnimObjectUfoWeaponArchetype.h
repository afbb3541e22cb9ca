#pragma once
// The archetype of the saucer's animated weapon meshes: an animated-object
// archetype whose record names the weapon's retract, extend and idle
// animations, registered after loading as the state animations
// "ufo_weap_in", "ufo_weap_out" and "ufo_weap_idle". Each record keeps its
// own three values, so a record that leaves one unset has no such animation
// rather than the previous record's.
#include <cstdint>

#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class Animation;
}

class CAnimObjectUfoWeaponArchetype : public CAnimObjectArchetype
{
public:
    enum EWeaponAnim : unsigned int
    {
        kAnimIn = 0,
        kAnimOut = 1,
        kAnimIdle = 2,
        kAnimCount = 3,
    };

    CAnimObjectUfoWeaponArchetype() : CAnimObjectArchetype(kAnimCount) {}
    ~CAnimObjectUfoWeaponArchetype() override;
    QORV_PLACEABLE_CLASS(CAnimObjectUfoWeaponArchetype)
    QORV_CLASS_PROPERTY_LIST(CAnimObjectUfoWeaponArchetype)

    // "Weapon In Anim", "Weapon Out Anim", "Weapon Idle Anim"; null when unset.
    Qorv::Animation* mapWeaponAnims[kAnimCount] = {};

protected:
    // Adds the set animations; succeeds whatever the base step reported.
    uint32_t _onPostStuff() override;
};
