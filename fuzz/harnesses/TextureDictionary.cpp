// Reads arbitrary texture dictionaries; each accepted one has every level of
// every raster decoded as the backend would, then the dictionary is released.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/texture/ColorMap.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "fuzz/Harnesses.h"
#include "platform/gx/TextureDecode.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace QorvFuzz {

namespace {

void decodeAll(const Qorv::Raster* raster)
{
    Qorv::Gx::TlutObj tlut;
    // One palette serves all levels, so the lookup object is filled once; without a palette it is
    // left alone and the decoder gets null instead.
    if (const Qorv::ColorMap* palette = raster->GetColorMap())
        Qorv::Gx::InitTlutObj(
            tlut, palette->GetEntries(),
            static_cast<Qorv::Gx::ETlutFmt>(Qorv::ColorFormatInfo::GetColorFormat(palette->GetFormat())),
            static_cast<uint16_t>(palette->GetNumEntries()));
    std::vector<uint8_t> rgba;
    for (uint32_t level = 0; level < raster->GetLevelCount(); ++level)
    {
        // The level's start within the pixel block. A pointer 16 bytes before level 0 wraps to
        // 4294967280 as unsigned, so the one test below covers levels on either side. An offset
        // equal to the total size passes and leaves the decoder zero bytes.
        const uint32_t offset = static_cast<uint32_t>(raster->GetPixels(level) - raster->GetPixels(0));
        if (offset > raster->GetTotalSize())
            std::abort();
        // Four bytes per pixel, so an 8 by 8 level takes 256. The width is widened first, so a
        // 64-bit size_t keeps the product from wrapping at 32 bits.
        rgba.assign(size_t(raster->GetWidth(level)) * raster->GetHeight(level) * 4, 0);
        Qorv::Gx::DecodeTexLevel(raster->GetPixels(level), raster->GetTotalSize() - offset, raster->GetWidth(level),
                                 raster->GetHeight(level), raster->GetHardwareFormat(),
                                 raster->GetColorMap() ? &tlut : nullptr, rgba.data());
    }
}

} // namespace

bool TextureDictionary(const uint8_t* data, size_t size)
{
    Qorv::MemSerialData stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
    Qorv::RasterManager* manager = Qorv::RasterManager::GetInstance();
    // Taken before the read, so that a refusal can be checked for a dictionary left registered.
    const uint32_t before = manager->GetDictionaryCount();
    const uint32_t handle = Qorv::RasterDictionaryFile::Read(stream, nullptr);
    if (handle == 0)
    {
        // A refused file leaves nothing behind.
        if (manager->GetDictionaryCount() != before)
            std::abort();
        return false;
    }
    std::vector<const Qorv::Raster*> rasters;
    // The pointers are only gathered here and decoded after the walk, before RemoveRef gives up
    // the handle.
    manager->ForEachRaster(handle, [&](const Qorv::Raster* raster) { rasters.push_back(raster); });
    for (const Qorv::Raster* raster : rasters)
        decodeAll(raster);
    manager->RemoveRef(handle, nullptr);
    return true;
}

std::vector<SSeed> TextureDictionarySeeds()
{
    using Qorv::Tools::SRasterImage;
    Qorv::Tools::TextureDictionaryWriter writer;
    const uint32_t formats[] = {0, 4, 20, 21, 22, 24, 25, 26, 27, 29};
    for (uint32_t format : formats)
    {
        SRasterImage image;
        image.name = "f" + std::to_string(format);
        image.width = image.height = 8;
        image.format = format;
        image.levels = 2;
        image.rgba.resize(8 * 8 * 4);
        // 37 leaves 1 when divided by 4, so the value depends on i % 4 alone and each pixel is 0,
        // 80, 160, 240. For i = 5, 185 % 4 = 1 gives 80.
        for (size_t i = 0; i < image.rgba.size(); ++i)
            image.rgba[i] = static_cast<uint8_t>((i * 37) % 4 * 80);
        writer.AddRaster(image);
    }
    return {{"every-format", writer.Bytes()}, {"empty", Qorv::Tools::TextureDictionaryWriter().Bytes()}};
}

} // namespace QorvFuzz
