#pragma once
// A loaded bank of sprite definitions (frames of a texture).
namespace Qorv {

class Sprite;
struct SpriteDefinition;

class SpriteBank {
public:
    // Null when the bank has no such definition.
    const SpriteDefinition* GetSpriteDefinition(unsigned index) const;
    void SetSpriteFromDef(Sprite* sprite, const SpriteDefinition* definition) const;
};

} // namespace Qorv
