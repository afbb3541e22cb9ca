#pragma once
// The shell kind "ufo_weapon_selector": the saucer's weapon selector. For now a plain sequence of its own
// class, so shell data that names the kind loads and plays its frames.
#include "engine/shell/Objects.h"

class CShellUfoWeaponSelector : public Qorv::Shell::Sequence
{
protected:
    Object* _newForClone() const override { return new CShellUfoWeaponSelector; }
};
