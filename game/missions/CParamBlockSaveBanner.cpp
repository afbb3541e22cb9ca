#include "game/missions/CParamBlockSaveBanner.h"

#include <cstring>
#include <new>

CParamBlockSaveBanner* CParamBlockSaveBanner::spInstance = nullptr;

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
