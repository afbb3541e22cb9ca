#include "engine/2d/SpriteBank.h"

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteDefinition.h"

namespace Qorv {

void SpriteBank::SetDefinitions(const SpriteDefinition* definitions, unsigned count)
{
    mpDefinitions = definitions;
    muCount = definitions ? count : 0;
}

const SpriteDefinition* SpriteBank::GetSpriteDefinition(unsigned index) const
{
    return index < muCount ? mpDefinitions + index : nullptr;
}

void SpriteBank::SetSpriteFromDef(Sprite* sprite, const SpriteDefinition* definition) const
{
    if (sprite)
        sprite->SetDefinition(definition);
}

} // namespace Qorv
