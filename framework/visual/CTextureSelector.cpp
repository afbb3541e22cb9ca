/*
 * Keeps one list of texture choices per level of detail, with an entry for each unique shader
 * data, and hands the lists to a graphics object. The constructors size the lists from the object
 * and fill them, either by picking variants or by reading the choice in force. Later calls edit
 * the entries in place and push them out through _apply. An entry's muValue does double duty: the
 * object first fills it with a number of variants, which the selection step then replaces with an
 * index.
 */
#include "framework/visual/CTextureSelector.h"

#include <cstring>
#include <new>

#include "engine/core/math/Random.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"

namespace {

const char* RasterName(const Qorv::Texture* texture)
{
    return texture->GetRaster() ? texture->GetRaster()->GetName() : texture->GetRasterName();
}

bool SameRaster(const Qorv::Texture* a, const Qorv::Texture* b)
{
    // A raster on either side decides by pointer alone, so a texture with a raster never matches
    // one without, even when both names read the same.
    if (a->GetRaster() || b->GetRaster())
        return a->GetRaster() == b->GetRaster();
    return std::strcmp(a->GetRasterName(), b->GetRasterName()) == 0;
}

// Selection 3's raster name holds the text. Only a set with a fourth
// variant qualifies: shader data without one answer every index with their
// base texture.
bool VariantMatches(Qorv::ShaderData* shader, const char* text)
{
    if (!shader || shader->GetNumTextureSelections() <= CTextureSelector::kZombieSelection)
        return false;
    const Qorv::Texture* texture = shader->GetTextureForSelection(CTextureSelector::kZombieSelection);
    return texture && std::strstr(RasterName(texture), text) != nullptr;
}

} // namespace

CTextureSelector::CTextureSelector(Qorv::GfxObject* object, unsigned char selection) : mpObject(object)
{
    _allocate();
    SetTextureSelection(selection);
}

CTextureSelector::CTextureSelector(Qorv::GfxObject* object) : mpObject(object)
{
    _allocate();
    // For a null object or a failed allocation muLevels stays 0, so mpObject is not touched here.
    for (unsigned int level = 0; level < muLevels; ++level)
        if (mppLists[level])
            mpObject->GetSelectedTextureIndex(level, mppLists[level], mauSizes[level]);
}

CTextureSelector::~CTextureSelector()
{
    if (!mppLists)
        return;
    for (unsigned int level = 0; level < muLevels; ++level)
        Qorv::Memory::Free(mppLists[level]);
    Qorv::Memory::Free(mppLists);
}

// Builds the outer array, then one list per level. A failure leaves either muLevels at 0 or that
// level's list null with size 0, which is why the loops elsewhere test a list before using it.
void CTextureSelector::_allocate()
{
    const unsigned int levels = mpObject ? mpObject->GetNumLods() : 0;
    if (levels == 0)
        return;
    void* block = Qorv::Memory::Malloc(levels * sizeof(Qorv::TextureSelection*), nullptr,
                                       Qorv::Memory::ObjectAlignment<Qorv::TextureSelection*>());
    if (!block)
        return;
    mppLists = static_cast<Qorv::TextureSelection**>(block);
    muLevels = static_cast<uint8_t>(levels);
    for (unsigned int level = 0; level < levels; ++level)
    {
        mppLists[level] = nullptr;
        const Qorv::RenderObject* object = mpObject->mapLods[level].get();
        const unsigned short size = object ? static_cast<unsigned short>(object->GetNumUniqueShaderData()) : 0;
        if (size == 0)
            continue;
        void* list = Qorv::Memory::Malloc(size * sizeof(Qorv::TextureSelection), nullptr,
                                          Qorv::Memory::ObjectAlignment<Qorv::TextureSelection>());
        if (!list)
            continue;
        mppLists[level] = static_cast<Qorv::TextureSelection*>(list);
        // Malloc returns raw memory, so the entries are constructed in place before anything reads
        // them.
        for (unsigned short i = 0; i < size; ++i)
            new (&mppLists[level][i]) Qorv::TextureSelection();
        mauSizes[level] = size;
    }
}

void CTextureSelector::_apply(Qorv::GfxObject* object)
{
    // Another object may have fewer levels than the lists, so the smaller number bounds the loop.
    for (unsigned int level = 0; level < muLevels && level < object->GetNumLods(); ++level)
    {
        const Qorv::RenderObject* target = object->mapLods[level].get();
        if (!mppLists[level] || !target)
            continue;
        // Never read past the lists this selector was built with.
        unsigned short count = static_cast<unsigned short>(target->GetNumUniqueShaderData());
        if (count > mauSizes[level])
            count = mauSizes[level];
        object->SelectTexture(level, mppLists[level], count);
    }
}

uint8_t CTextureSelector::SetTextureSelection(unsigned char selection)
{
    if (!mppLists)
        return 0;
    // Loads the number of variants into the entries, overwriting the choice held until now.
    for (unsigned int level = 0; level < muLevels; ++level)
        if (mppLists[level])
            mpObject->GetTextureSelections(level, mppLists[level], mauSizes[level]);

    unsigned int largestCount = 0;
    unsigned int largestIndex = 0;
    for (unsigned short i = 0; mppLists[0] && i < mauSizes[0]; ++i)
    {
        Qorv::TextureSelection& record = mppLists[0][i];
        unsigned int count = record.muValue;
        if (count == 0)
            continue;
        // Keeps the zombie variant out of ordinary picks: with 4 variants count becomes 3, so a
        // selection of 3 goes to the random branch.
        if (VariantMatches(record.mpShaderData, "zombie"))
            --count;
        if (count > largestCount)
            largestCount = count;
        const unsigned int index = selection < count ? selection : Qorv::urand(count - 1);
        record.muValue = static_cast<uint16_t>(index);
        if (index > largestIndex)
            largestIndex = index;
    }

    // Level 0 must be finished first, because its indices are copied here. The first level 0 entry
    // with the same base raster wins.
    for (unsigned int level = 1; mppLists[0] && level < muLevels; ++level)
        for (unsigned short i = 0; mppLists[level] && i < mauSizes[level]; ++i)
        {
            Qorv::TextureSelection& record = mppLists[level][i];
            const Qorv::Texture* base = record.mpShaderData ? record.mpShaderData->GetBaseTexture() : nullptr;
            if (!base)
                continue;
            for (unsigned short j = 0; j < mauSizes[0]; ++j)
            {
                Qorv::ShaderData* partner = mppLists[0][j].mpShaderData;
                const Qorv::Texture* partnerBase = partner ? partner->GetBaseTexture() : nullptr;
                if (partnerBase && SameRaster(base, partnerBase))
                {
                    record.muValue = mppLists[0][j].muValue;
                    break;
                }
            }
        }

    _apply(mpObject);
    // With sets of 3 and 2 variants and selection 2, the first set takes index 2, so 2 + 1 equals
    // 3 and the result is kLastVariant. A caller that adds 1 to 0xFF and stores it in an unsigned
    // char gets 0 and starts the cycle over. With no variants at all the test is 1 == 0 and the
    // result is 0.
    if (largestIndex + 1 == largestCount)
        return kLastVariant;
    return static_cast<uint8_t>(largestIndex);
}

void CTextureSelector::SetTextureSelection(Qorv::GfxObject* object, unsigned char selection)
{
    // The constructor selects and applies; the lists are freed with the temporary on return.
    CTextureSelector selector(object, selection);
}

void CTextureSelector::SetTextureSelection(const char* text)
{
    if (!mppLists || !mpObject->HasMultipleTextureSelections())
        return;
    for (unsigned int level = 0; level < muLevels; ++level)
        for (unsigned short i = 0; mppLists[level] && i < mauSizes[level]; ++i)
            if (VariantMatches(mppLists[level][i].mpShaderData, text))
                mppLists[level][i].muValue = kZombieSelection;
    _apply(mpObject);
}

void CTextureSelector::UseNewGfxObject(Qorv::GfxObject* object)
{
    if (!object)
        return;
    // The lists keep the sizes they were built with; nothing is reallocated for the new object.
    _apply(object);
    mpObject = object;
}
