#pragma once
// CPU decoding of the hardware's tiled texture formats into untiled RGBA8
// rows (red, green, blue, alpha bytes), as the backend uploads them. Colour
// indices go through the palette given; an index beyond its entries decodes
// as transparent black.
#include "platform/gx/GxTexture.h"

#include <cstdint>

namespace Qorv {
namespace Gx {

// Decodes one level of width x height texels that starts at image and may
// read available bytes. False (rgba untouched) for a format the decoder does
// not know, a colour-index format without a palette, or a level larger than
// available.
bool DecodeTexLevel(const uint8_t* image, uint32_t available, uint32_t width, uint32_t height, uint32_t format,
                    const TlutObj* tlut, uint8_t* rgba);

// One palette entry as RGBA8.
void DecodeTlutEntry(const uint8_t* entry, uint32_t tlutFormat, uint8_t rgba[4]);

// Expands 16-bit RGB565 and RGB5A3 values as the hardware does (bit replication).
void DecodeRGB565(uint16_t value, uint8_t rgba[4]);
void DecodeRGB5A3(uint16_t value, uint8_t rgba[4]);

} // namespace Gx
} // namespace Qorv
