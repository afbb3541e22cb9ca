#pragma once
// A loaded bank of sprite definitions (frames of textures). The bank keeps a
// pointer to the definitions given to it; their owner keeps them alive.
namespace Qorv {

class Sprite;
struct SpriteDefinition;

class SpriteBank
{
public:
    void SetDefinitions(const SpriteDefinition* definitions, unsigned count);
    // Null when the bank has no such definition.
    const SpriteDefinition* GetSpriteDefinition(unsigned index) const;
    unsigned GetDefinitionCount() const { return muCount; }
    void SetSpriteFromDef(Sprite* sprite, const SpriteDefinition* definition) const;

private:
    const SpriteDefinition* mpDefinitions = nullptr;
    unsigned muCount = 0;
};

} // namespace Qorv
