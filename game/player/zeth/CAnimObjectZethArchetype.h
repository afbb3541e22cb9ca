#pragma once
// The on-foot alien's animated-object archetype (normally "ZethArch"). Level
// data assigns one animation to each of the alien's named roles, and up to
// twenty extra ones under names of its own; after loading each assigned role
// is registered under the fixed reference name the alien's code asks for.
// The values are kept per record, so a second record of the class (such as
// an alternative costume) has exactly the roles it sets.
#include <cstdint>

#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class Animation;
}

class CAnimObjectZethArchetype : public CAnimObjectArchetype
{
public:
    static constexpr unsigned int kRoleCount = 47; // named roles, slots 0..46
    static constexpr unsigned int kAuxCount = 20;  // extra roles, slots 47..66
    static constexpr unsigned int kAnimCount = kRoleCount + kAuxCount;
    static constexpr unsigned int kAuxNameSize = 64; // terminator included

    CAnimObjectZethArchetype();
    ~CAnimObjectZethArchetype() override;
    QORV_PLACEABLE_CLASS(CAnimObjectZethArchetype)
    QORV_CLASS_PROPERTY_LIST(CAnimObjectZethArchetype)

protected:
    uint32_t _onPostStuff() override;

private:
    Qorv::Animation* mapAnims[kAnimCount] = {};
    char maszRefNames[kAuxCount][kAuxNameSize] = {};
};
