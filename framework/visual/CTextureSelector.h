#pragma once
// Chooses among the alternative texture sets of a model's shader data, on
// every level of detail of a graphics object at once: a fixed or random
// variant, the variant whose raster name holds a text, or the current choice
// carried over to another graphics object.
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {
class GfxObject;
struct TextureSelection;
} // namespace Qorv

class CTextureSelector
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken) // lives in the level's memory like its object
    static constexpr uint8_t kLastVariant = 0xFF;
    static constexpr unsigned short kZombieSelection = 3;

    CTextureSelector(Qorv::GfxObject* object, unsigned char selection);
    // Holds the object's current choice.
    explicit CTextureSelector(Qorv::GfxObject* object);
    ~CTextureSelector();
    CTextureSelector(const CTextureSelector&) = delete;
    CTextureSelector& operator=(const CTextureSelector&) = delete;

    // Level 0 takes the selection, or a random variant other than the last
    // when the selection is beyond a set; later levels follow level 0 by base
    // raster. Returns the index chosen for the largest set, or kLastVariant
    // when that was its last variant, so a caller can cycle with result + 1.
    uint8_t SetTextureSelection(unsigned char selection);
    static void SetTextureSelection(Qorv::GfxObject* object, unsigned char selection);
    // Moves every set whose selection 3 raster name holds the text to that
    // variant; the others keep their choice.
    void SetTextureSelection(const char* text);
    // Applies the held choice to another object sharing shader data, which
    // becomes the selector's object.
    void UseNewGfxObject(Qorv::GfxObject* object);

    unsigned int GetNumLevels() const { return muLevels; }
    const Qorv::TextureSelection* GetList(unsigned int level) const
    {
        return level < muLevels ? mppLists[level] : nullptr;
    }
    unsigned short GetListSize(unsigned int level) const { return level < muLevels ? mauSizes[level] : 0; }

private:
    void _allocate();
    void _apply(Qorv::GfxObject* object);

    Qorv::GfxObject* mpObject;
    Qorv::TextureSelection** mppLists = nullptr;
    unsigned short mauSizes[3] = {};
    uint8_t muLevels = 0;
};
