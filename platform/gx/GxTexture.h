#pragma once
// Texture objects, palettes (TLUTs) and texture units of the graphics library
// stand-in. A texture object names an image in engine memory in the
// hardware's tiled layout, with its sampling settings; loading it into a unit
// records a copy of the object in the FIFO, as the hardware copies it into
// its registers. Palettes are loaded into slots the same way; a colour-index
// texture reads the palette of its slot as it stands when the texture is
// loaded. The pixels and palette entries stay with the caller and must stay
// valid until the FIFO has run.
//
// The backend decodes the image on the CPU (TextureDecode.h) the first time a
// unit samples it, and again whenever the object, its version or its palette
// changed.
#include "platform/gx/Gx.h"

#include <cstdint>

namespace Qorv {
namespace Gx {

// The hardware's texture formats.
enum ETexFmt : uint32_t
{
    kTfI4 = 0,
    kTfI8 = 1,
    kTfIA4 = 2,
    kTfIA8 = 3,
    kTfRGB565 = 4,
    kTfRGB5A3 = 5,
    kTfRGBA8 = 6,
    kTfCI4 = 8,
    kTfCI8 = 9,
    kTfCI14 = 10,
    kTfCMPR = 14,
    // Not the hardware's: untiled RGBA8 bytes in rows, the 2D helpers' images.
    kTfLinearRGBA8 = 0x100,
};

enum ETlutFmt : uint32_t
{
    kTlIA8 = 0,
    kTlRGB565 = 1,
    kTlRGB5A3 = 2,
};

enum ETexWrap : uint32_t
{
    kClamp = 0,
    kRepeat = 1,
    kMirror = 2,
};

// Near and linear texel filters, and the mip-level choice in the four mip modes.
enum ETexFilter : uint32_t
{
    kNear = 0,
    kLinear = 1,
    kNearMipNear = 2,
    kLinMipNear = 3,
    kNearMipLin = 4,
    kLinMipLin = 5,
};

constexpr uint32_t kMaxTexUnits = 8;
constexpr uint32_t kMaxTlutSlots = 16;

struct TlutObj
{
    const uint8_t* mpEntries = nullptr; // big-endian 16-bit entries
    uint32_t meFormat = kTlRGB565;
    uint32_t muCount = 0;
};
static_assert(sizeof(TlutObj) % 4 == 0, "palette objects travel in whole words");
static_assert(sizeof(TexObj) % 4 == 0, "texture objects travel in whole words");

// A tiled image of the hardware's layout: mipMap says whether the levels
// after the first follow it. byteSize bounds what the backend reads (the
// image's allocation); the decoder refuses levels beyond it.
void InitTexObj(TexObj& texture, const void* image, uint16_t width, uint16_t height, ETexFmt format, ETexWrap wrapS,
                ETexWrap wrapT, bool mipMap, uint32_t byteSize);
void InitTexObjCI(TexObj& texture, const void* image, uint16_t width, uint16_t height, ETexFmt format, ETexWrap wrapS,
                  ETexWrap wrapT, bool mipMap, uint32_t tlutSlot, uint32_t byteSize);
void InitTexObjFilter(TexObj& texture, ETexFilter minFilter, ETexFilter magFilter);
void InitTexObjMinLOD(TexObj& texture, float minLod);
void InitTexObjMaxLOD(TexObj& texture, float maxLod);
void InitTexObjLODBias(TexObj& texture, float bias);
void InitTlutObj(TlutObj& tlut, const void* entries, ETlutFmt format, uint16_t count);

// Records a copy of the object for a unit (the next draws sample it) or a slot.
void LoadTexObj(const TexObj& texture, uint32_t unit);
void LoadTlut(const TlutObj& tlut, uint32_t slot);

// Bytes of one level, and of an image with levels 0..maxLevel.
uint32_t GetTexLevelSize(uint32_t width, uint32_t height, uint32_t format);
uint32_t GetTexBufferSize(uint32_t width, uint32_t height, uint32_t format, bool mipMap, uint32_t maxLevel);

// Commands of this block, kCmdLoadTexObj and kCmdLoadTlut: the payload is
// the object, see GetLoadedTexObj and GetLoadedTlut.
// The object of the kCmdLoadTexObj or kCmdLoadTlut command being executed; false otherwise.
bool GetLoadedTexObj(uint32_t* unit, TexObj* texture);
bool GetLoadedTlut(uint32_t* slot, TlutObj* tlut);

} // namespace Gx
} // namespace Qorv
