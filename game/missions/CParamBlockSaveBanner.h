#pragma once
// The textures the save banner is made from: "Banner" and "Icon Frame 1" to
// "Icon Frame 8". They are class-wide, so the last block loaded decides and a
// block that leaves a frame out keeps the one read before. The banner writer
// takes the first mip level of each, at 2 bytes a pixel. The block that holds
// the singleton forgets the textures when it goes, as they go with its level.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace Qorv {
class Raster;
}

class CParamBlockSaveBanner : public CNamedObject
{
public:
    static constexpr unsigned int kIconFrames = 8;

    CParamBlockSaveBanner() { spInstance = this; }
    ~CParamBlockSaveBanner() override;

    QORV_PLACEABLE_CLASS(CParamBlockSaveBanner)
    QORV_CLASS_PROPERTY_LIST(CParamBlockSaveBanner)

    static CParamBlockSaveBanner* GetInstance() { return spInstance; }

    // Fills exactly size bytes from the raster's first level: its pixels,
    // then zeros; all zeros without a raster. A size that differs is logged.
    static void CopyPixels(const Qorv::Raster* raster, uint8_t* out, unsigned int size);

    static Qorv::Raster* spBannerTexture;
    static Qorv::Raster* spIconTexture[kIconFrames];

private:
    static CParamBlockSaveBanner* spInstance;
};
