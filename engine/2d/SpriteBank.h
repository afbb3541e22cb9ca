#pragma once
// A sprite sheet: pages (textures) and rectangular definitions on them,
// found by a 16-bit id, built from a metrics text. Fonts are banks whose
// definitions are glyphs keyed by UTF-16 code unit.
//
// Metrics text (ASCII; lines split at any run of CR and LF). First line:
// "!count pages base" (pages are the rasters base0, base1, ... unless the
// caller gives a page table) or "count". Then one definition a line:
// "id kind left top right bottom [descent [page]]"; kind 'C' (either case)
// marks a glyph. Six fields take the previous line's descent, six or seven
// page 0; fewer than six define nothing.
#include "engine/2d/SpriteDefinition.h"
#include "engine/core/containers/BinTree.h"

#include <cstdint>

namespace Qorv {

class Sprite;
class Texture;

class SpriteBank
{
public:
    static constexpr const char* kCountWarning =
        "You're not using all the sprite space you allocated.  Fix your metrics file.\n";

    SpriteBank();
    ~SpriteBank(); // frees what Destroy would
    SpriteBank(const SpriteBank&) = delete;
    SpriteBank& operator=(const SpriteBank&) = delete;

    // Builds the bank (after destroying what it held). A null text gives an
    // empty created bank; a bad line is skipped, and lines beyond the
    // declared count are ignored. Returns 1, or 0 when out of memory.
    int Create(const char* metrics, Texture** pages, int pageCount);
    void Destroy();
    bool IsCreated() const { return mbCreated; }

    Texture* GetTexture(int page) const;
    int GetNumPages() const { return miPageCount; }
    int GetNumSpriteDefinitions() const { return miDefinitionCount; }
    // By the id's low 16 bits; null when not created or absent.
    const SpriteDefinition* GetSpriteDefinition(unsigned id) const;
    const SpriteDefinition* GetDefinitionAt(int index) const
    {
        return index >= 0 && index < miDefinitionCount ? &mpDefinitions[index] : nullptr;
    }
    void GetCharacterProperties(float& ascent, float& descent) const
    {
        ascent = mfLineAscent;
        descent = mfLineDescent;
    }
    // Texture and source rectangle; the sprite's size is not touched. Returns 1.
    int SetSpriteFromDef(Sprite* sprite, const SpriteDefinition* definition) const;
    // 0 (sprite untouched) when not created or no such id.
    int InitSprite(unsigned id, Sprite* sprite) const;

private:
    bool mbCreated = false;
    BinTree<int16_t, int32_t> mTree;
    Texture** mpPages = nullptr;
    int miPageCount = 0;
    int miDefinitionCount = 0;
    SpriteDefinition* mpDefinitions = nullptr;
    float mfLineAscent = 0.0f;
    float mfLineDescent = 0.0f;
};

} // namespace Qorv
