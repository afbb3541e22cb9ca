#include "game/missions/CParamBlockSaveBanner.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/gfx/texture/Raster.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

CParamBlockSaveBanner* CParamBlockSaveBanner::spInstance = nullptr;
CParamBlockSaveBanner::SInitData CParamBlockSaveBanner::sInitData;

QORV_REGISTER_CLASS(CParamBlockSaveBanner, CParamBlockSaveBanner::CreateOb, CParamBlockSaveBanner::PostStuff)
QORV_REGISTER_PROPERTY_LIST(CParamBlockSaveBanner)

void CParamBlockSaveBanner::InitPropertyList()
{
    sPropertyList.AddNewPropertyAt(Qorv::Game::AssetProperty::kTypeId, "Banner", &sInitData.mpBanner);
    sPropertyList.AddNewPropertyAt(Qorv::Game::AssetProperty::kTypeId, "Icon Frame 1", &sInitData.mpIcon);
}

void* CParamBlockSaveBanner::CreateOb()
{
    return nullptr;
}

namespace {

// The first level's pixels as stored, at most the image's size.
void copyRaster(CParamBlockSaveBanner& block, CParamBlockSaveBanner::EImage image, const Qorv::Raster* raster)
{
    if (!raster || !raster->GetPixels(0))
        return;
    const unsigned int size = raster->GetPitch(0) * raster->GetHeight(0);
    if (size != CParamBlockSaveBanner::kImageSizes[image])
        Qorv::Log::Warning("CParamBlockSaveBanner", "%s holds %u bytes, the banner takes %u", raster->GetName(), size,
                           CParamBlockSaveBanner::kImageSizes[image]);
    block.SetPixels(image, raster->GetPixels(0), size);
}

} // namespace

// The record is shared by every block: consume it now.
bool CParamBlockSaveBanner::PostStuff(void*)
{
    const SInitData record = sInitData;
    sInitData = SInitData();
    CParamBlockSaveBanner* block = CreateInstance();
    if (!block)
        return false;
    copyRaster(*block, kBanner, record.mpBanner);
    copyRaster(*block, kIcon, record.mpIcon);
    return true;
}

CParamBlockSaveBanner* CParamBlockSaveBanner::CreateInstance()
{
    if (!spInstance)
        spInstance = new (std::nothrow) CParamBlockSaveBanner();
    return spInstance;
}

void CParamBlockSaveBanner::DestroyInstance()
{
    delete spInstance;
    spInstance = nullptr;
}

void CParamBlockSaveBanner::SetPixels(EImage image, const uint8_t* pixels, unsigned int size)
{
    if (image >= kImageCount)
        return;
    uint8_t* target = image == kBanner ? maBanner : maIcon;
    const unsigned int capacity = kImageSizes[image];
    std::memset(target, 0, capacity);
    if (pixels)
        std::memcpy(target, pixels, size < capacity ? size : capacity);
}

void CParamBlockSaveBanner::CopyPixels(EImage image, uint8_t* out, unsigned int size) const
{
    std::memset(out, 0, size);
    if (image >= kImageCount)
        return;
    const unsigned int capacity = kImageSizes[image];
    std::memcpy(out, image == kBanner ? maBanner : maIcon, size < capacity ? size : capacity);
}
