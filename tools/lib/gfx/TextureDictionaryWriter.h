#pragma once
// Writes texture dictionaries ("_RSF") from RGBA8 images: each raster is
// encoded in the hardware's tiled layout of its colour format, with its mip
// levels box-filtered from the image, and colour-index rasters get a palette
// built from their colours. The level table and storage sizes are those the
// reader computes.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct SRasterImage
{
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba; // rows from the top, 4 bytes a pixel
    uint32_t format = 0;       // a colour format the writer encodes (see CanEncode)
    uint32_t levels = 1;       // requested; the reader's cap applies
    uint32_t flags = 0;
    uint32_t paletteFormat = 24; // of the palette a colour-index raster gets: 4, 24, 27 or 28
};

struct SRasterLevel
{
    uint32_t width, height, offset, bytes;
};

class TextureDictionaryWriter
{
public:
    // The level table the reader builds for a record (empty when it builds none).
    static std::vector<SRasterLevel> Levels(uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
                                            uint32_t* totalSize);
    static bool CanEncode(uint32_t format);

    // False (nothing added) when the format cannot be encoded, the image is
    // the wrong size or a palette cannot hold its colours.
    bool AddRaster(const SRasterImage& image);
    // A raster whose alpha lives apart (format 28): its "I8_%u" companion,
    // the image's alpha as intensities with the same levels, goes first so
    // that the reader links it, then the colour raster. False, adding
    // nothing, when either cannot be encoded.
    bool AddRasterWithAlphaMask(const SRasterImage& image);
    // A PNG file as a raster of that format (format 28 with its companion).
    bool AddPng(const std::string& name, const std::string& path, uint32_t format, uint32_t levels);

    // Records as they stand, for damaged and edge-case files.
    void AddRawPalette(uint32_t count, uint32_t format, const std::vector<uint8_t>& entries);
    void AddRawRaster(const std::string& name, uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
                      uint32_t flags, const std::vector<uint8_t>& pixels, uint32_t paletteIndex);

    // The file: header, counts, palettes, then rasters in the order added.
    std::vector<uint8_t> Bytes(uint32_t version1 = 0, uint32_t version2 = 1) const;
    uint32_t GetRasterCount() const { return muRasterCount; }

    // One level of RGBA8 texels encoded in a hardware texture format (tiled,
    // padded to whole tiles); indices give colour-index texels.
    static std::vector<uint8_t> EncodeLevel(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t hwFormat,
                                            const uint16_t* indices);
    // The companion name of a format-28 raster's separate alpha raster.
    static std::string I8HashName(const std::string& name);

private:
    std::vector<uint8_t> mPalettes;
    std::vector<uint8_t> mRasters;
    uint32_t muPaletteCount = 0;
    uint32_t muRasterCount = 0;
};

} // namespace Tools
} // namespace Qorv
