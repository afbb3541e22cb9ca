#pragma once
// The shell kind "gorbo_weapon_selector": the mech's weapon selector. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CShellGorboWeaponSelector : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CShellGorboWeaponSelector; }
};
