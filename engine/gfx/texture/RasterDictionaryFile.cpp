/*
 * Loads a texture dictionary from a stream into a new RasterManager handle. Read allocates the
 * handle, ReadHeader checks the file and passes the two counts on in FileData, and ReadData then
 * reads the palettes followed by the rasters. The palettes wait in the static
 * ColorMap::LoadingManager, where Raster::Read looks them up by position, so they have to be
 * complete before the first raster, and one load must end before another starts.
 */
#include "engine/gfx/texture/RasterDictionaryFile.h"

#include "engine/core/io/FileSerialData.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/texture/ColorMap.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterManager.h"
#include "platform/Log.h"

#include <cstring>

namespace Qorv {

bool RasterDictionaryFile::CreateLoadingManagers()
{
    return GfxFileUtil::CreateManager(ColorMap::LoadingManager, 1024);
}

void RasterDictionaryFile::DestroyLoadingManagers()
{
    GfxFileUtil::CleanupManager(ColorMap::LoadingManager);
}

uint32_t RasterDictionaryFile::Read(const char* fileName, Status* status)
{
    FileSerialData file(1024);
    Status open;
    if (!file.Open(fileName, FileSerialData::kRead, &open))
    {
        open.CopyTo(status);
        return 0;
    }
    // Set before the first read, since the file's numbers are stored big-endian.
    file.SetDataByteOrder(SerialData::kBigEndian);
    const uint32_t handle = Read(file, status);
    // Closing gets no status, so it cannot replace the outcome of the read.
    file.Close(nullptr);
    return handle;
}

uint32_t RasterDictionaryFile::Read(SerialData& data, Status* status)
{
    Status result(Status::kSuccess, 0);
    FileData file = {0, 0, 0};
    RasterManager* manager = RasterManager::GetInstance();
    if (!CreateLoadingManagers() || !manager)
    {
        Log::Error("Gfx", "texture dictionary: no memory for its loading lists");
        result.Set(Status::kFailure, 0);
    }
    else if ((file.muHandle = manager->AllocateDictionary(&result)) == 0)
        Log::Error("Gfx", "texture dictionary: every dictionary handle is in use");
    if (file.muHandle != 0)
    {
        if (ReadHeader(data, &file, &result))
            ReadData(data, &file, &result);
        // A dictionary that failed part-way is not presented as loaded.
        if (!result.Succeeded())
        {
            // This also drops the references on rasters filed before the failure; passing null
            // keeps the failure already in result.
            manager->FreeDictionary(file.muHandle, nullptr);
            file.muHandle = 0;
        }
    }
    // Runs on success and failure alike. Rasters keep their palettes past this point through the
    // reference SetColorMap took.
    DestroyLoadingManagers();
    result.CopyTo(status);
    return file.muHandle;
}

bool RasterDictionaryFile::ReadHeader(SerialData& data, FileData* file, Status* status)
{
    char type[4];
    uint32_t version1 = 0, version2 = 0, rasters = 0, palettes = 0;
    bool magic = false;
    // Length is tested first, so a short file of another type reports kDetailShortHeader. The
    // raster count comes before the palette count, the reverse of their order in FileData.
    if (!GfxFileUtil::ReadHeader(data, type, version1, version2, magic) || !data.ReadU32(rasters) ||
        !data.ReadU32(palettes))
    {
        Log::Error("Gfx", "texture dictionary: cut short in its header");
        Status(Status::kFailure, kDetailShortHeader).CopyTo(status);
        return false;
    }
    if (!magic || std::memcmp(type, kFileType, 4) != 0)
    {
        Log::Error("Gfx", "texture dictionary: not a texture dictionary file");
        Status(Status::kFailure, kDetailWrongType).CopyTo(status);
        return false;
    }
    if (version1 != kVersion1 || version2 != kVersion2)
    {
        Log::Error("Gfx", "texture dictionary: version %u.%u, not %u.%u", version1, version2, kVersion1, kVersion2);
        Status(Status::kFailure, kDetailWrongVersion).CopyTo(status);
        return false;
    }
    file->muRasterCount = rasters;
    file->muPaletteCount = palettes;
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

bool RasterDictionaryFile::ReadData(SerialData& data, FileData* file, Status* status)
{
    Status result(Status::kSuccess, 0);
    for (uint32_t i = 0; i < file->muPaletteCount; ++i)
    {
        ColorMap* palette = ColorMap::Create();
        if (!palette)
        {
            Log::Error("Gfx", "texture dictionary: no memory for palette %u of %u", i + 1, file->muPaletteCount);
            Status(Status::kFailure, 0).CopyTo(status);
            return false;
        }
        const bool read = palette->Read(&data, &result);
        // Once pushed, the palette stays with the list on Create's reference, so only a refused
        // one is released here. A palette that read well but was not taken has no failure in
        // result yet, hence the explicit one.
        if (!read || !ColorMap::LoadingManager.PushBack(palette))
        {
            palette->RemoveRef();
            if (read)
                result.Set(Status::kFailure, 0);
            Log::Error("Gfx", "texture dictionary: palette %u of %u cannot be used", i + 1, file->muPaletteCount);
            result.CopyTo(status);
            return false;
        }
    }
    RasterManager* manager = RasterManager::GetInstance();
    for (uint32_t i = 0; i < file->muRasterCount; ++i)
    {
        Raster* raster = Raster::Create();
        if (!raster)
        {
            Log::Error("Gfx", "texture dictionary: no memory for raster %u of %u", i + 1, file->muRasterCount);
            Status(Status::kFailure, 0).CopyTo(status);
            return false;
        }
        // Raster::Read writes result only on failure, and AddRaster sets it either way, so the
        // test below covers both.
        if (raster->Read(&data, &result))
            manager->AddRaster(file->muHandle, raster, &result);
        // Drops Create's reference: a filed raster goes from 2 to 1 and lives on in its
        // dictionary, a refused one goes from 1 to 0 and is deleted.
        raster->RemoveRef();
        if (!result.Succeeded())
        {
            Log::Error("Gfx", "texture dictionary: raster %u of %u cannot be used", i + 1, file->muRasterCount);
            result.CopyTo(status);
            return false;
        }
    }
    result.CopyTo(status);
    return true;
}

} // namespace Qorv
