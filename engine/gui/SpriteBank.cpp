#include "engine/gui/SpriteBank.h"

namespace Qorv {

const SpriteDefinition* SpriteBank::GetSpriteDefinition(unsigned) const
{
    return nullptr; // banks are loaded by the 2D layer's asset handler
}

void SpriteBank::SetSpriteFromDef(Sprite*, const SpriteDefinition*) const
{
}

} // namespace Qorv
