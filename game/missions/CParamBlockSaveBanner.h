#pragma once
// The save banner's pictures: the "Banner" texture (192 x 64) and the first
// icon frame "Icon Frame 1" (48 x 48), as raw 2-byte pixels. A placed block
// makes no object: its textures' pixels are copied into the one block that
// the banner is made from, which lives for the rest of the run.
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace Qorv {
class Raster;
}

class CParamBlockSaveBanner
{
public:
    enum EImage : unsigned int
    {
        kBanner = 0,
        kIcon = 1,
        kImageCount = 2,
    };
    static constexpr unsigned int kImageSizes[kImageCount] = {24576, 4608};

    struct SInitData
    {
        Qorv::Raster* mpBanner = nullptr; // "Banner"
        Qorv::Raster* mpIcon = nullptr;   // "Icon Frame 1"
    };
    static void* CreateOb(); // creates nothing: null
    static bool PostStuff(void* object);
    QORV_CLASS_PROPERTY_LIST(CParamBlockSaveBanner)
    static SInitData sInitData;

    static CParamBlockSaveBanner* GetInstance() { return spInstance; }
    static CParamBlockSaveBanner* CreateInstance();
    static void DestroyInstance();

    // Copies at most the image's size; a shorter picture leaves the rest zero.
    void SetPixels(EImage image, const uint8_t* pixels, unsigned int size);
    // Fills exactly size bytes: the picture, then zeros.
    void CopyPixels(EImage image, uint8_t* out, unsigned int size) const;

private:
    CParamBlockSaveBanner() = default;

    uint8_t maBanner[24576] = {};
    uint8_t maIcon[4608] = {};
    static CParamBlockSaveBanner* spInstance;
};
