/*
 * Binds the banner's texture references to class-wide pointers and copies a raster's bytes into a
 * buffer of fixed size. The properties write straight to the static pointers, so the textures can
 * be read without going through a block. The destructor resets those pointers but releases
 * nothing.
 */
#include "game/missions/CParamBlockSaveBanner.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/gfx/texture/Raster.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

#include <cstring>

QORV_REGISTER_PLACEABLE(CParamBlockSaveBanner, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockSaveBanner)
QORV_REGISTER_PROPERTY_LIST(CParamBlockSaveBanner)

CParamBlockSaveBanner* CParamBlockSaveBanner::spInstance = nullptr;
Qorv::Raster* CParamBlockSaveBanner::spBannerTexture = nullptr;
Qorv::Raster* CParamBlockSaveBanner::spIconTexture[kIconFrames] = {};

CParamBlockSaveBanner::~CParamBlockSaveBanner()
{
    // The constructor makes the newest block the singleton. If an older block goes after that, the
    // pointers may already hold the newer block's textures, so it must not touch them.
    if (spInstance != this)
        return;
    spInstance = nullptr;
    spBannerTexture = nullptr;
    for (Qorv::Raster*& frame : spIconTexture)
        frame = nullptr;
}

void CParamBlockSaveBanner::InitPropertyList()
{
    static const char* const kFrameLabels[kIconFrames] = {"Icon Frame 1", "Icon Frame 2", "Icon Frame 3",
                                                          "Icon Frame 4", "Icon Frame 5", "Icon Frame 6",
                                                          "Icon Frame 7", "Icon Frame 8"};
    sPropertyList.AddNewAssetPropertyAt("Banner", &spBannerTexture, "TEXTUREREF");
    for (unsigned int frame = 0; frame < kIconFrames; ++frame)
        sPropertyList.AddNewAssetPropertyAt(kFrameLabels[frame], &spIconTexture[frame], "TEXTUREREF");
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockSaveBanner", "a property type is not registered or a name repeats");
}

void CParamBlockSaveBanner::CopyPixels(const Qorv::Raster* raster, uint8_t* out, unsigned int size)
{
    // Clearing the buffer first serves both the early return and a raster that is too small: with
    // size 2048 and 1536 bytes of pixels, the last 512 bytes stay zero.
    std::memset(out, 0, size);
    if (!raster || !raster->GetPixels(0))
        return;
    // The byte count is pitch times height, so a pitch of 64 and a height of 32 give 2048. A
    // larger raster is cut off at size.
    const unsigned int bytes = raster->GetPitch(0) * raster->GetHeight(0);
    if (bytes != size)
        Qorv::Log::Warning("CParamBlockSaveBanner", "%s holds %u bytes, the banner takes %u", raster->GetName(), bytes,
                           size);
    std::memcpy(out, raster->GetPixels(0), bytes < size ? bytes : size);
}
