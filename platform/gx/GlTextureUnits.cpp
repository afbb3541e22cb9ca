/*
 * Turns texture objects into bound GL textures. Palettes are stored by slot, and a later load of
 * an indexed texture finds its palette through the object's slot number. Each load takes a copy
 * target's texture where there is one for the object, or else the entry kept under the object's
 * serial, whose image is decoded and uploaded when version or palette key differ. Upload and
 * sampling calls act on whatever GL has bound, so the binding comes first; texture unit 0 is
 * active again on return.
 */
#include "platform/gx/GlTextureUnits.h"

#include "platform/Log.h"
#include "platform/gx/GlScreenPasses.h"
#include "platform/gx/TextureDecode.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <cstddef>

namespace Qorv {
namespace Gx {

namespace {

bool isIndexed(uint32_t format)
{
    return format == kTfCI4 || format == kTfCI8 || format == kTfCI14;
}

GLint glWrap(uint32_t wrap)
{
    return wrap == kRepeat ? GL_REPEAT : wrap == kMirror ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
}

GLint glFilter(uint32_t filter, bool indexed)
{
    // Colour indices are expanded before filtering: never blend between their levels.
    if (indexed && filter == kNearMipLin)
        filter = kNearMipNear;
    if (indexed && filter == kLinMipLin)
        filter = kLinMipNear;
    switch (filter)
    {
        case kNear:
            return GL_NEAREST;
        case kNearMipNear:
            return GL_NEAREST_MIPMAP_NEAREST;
        case kLinMipNear:
            return GL_LINEAR_MIPMAP_NEAREST;
        case kNearMipLin:
            return GL_NEAREST_MIPMAP_LINEAR;
        case kLinMipLin:
            return GL_LINEAR_MIPMAP_LINEAR;
        default:
            return GL_LINEAR;
    }
}

} // namespace

void GlTextureUnits::LoadTlut(uint32_t slot, const TlutObj& tlut)
{
    // A slot out of range is ignored. The entries are read again through mpEntries on each load of
    // an indexed texture that uses the slot, so they must stay readable as long as the slot is in
    // use.
    if (slot < kMaxTlutSlots)
        maTluts[slot] = tlut;
}

uint64_t GlTextureUnits::_paletteKey(const TexObj& texture) const
{
    if (!isIndexed(texture.meFormat))
        return 0;
    const TlutObj& tlut = maTluts[texture.muTlutSlot % kMaxTlutSlots];
    // The entries may change in place: their bytes are part of the key.
    uint64_t hash = 1469598103934665603ull ^ tlut.meFormat ^ (uint64_t(tlut.muCount) << 32);
    // Two bytes an entry, each xored in and then multiplied as in FNV-1a, so the order of the
    // bytes counts as well as their values.
    for (uint32_t i = 0; tlut.mpEntries && i < tlut.muCount * 2; ++i)
        hash = (hash ^ tlut.mpEntries[i]) * 1099511628211ull;
    return hash ^ reinterpret_cast<uintptr_t>(tlut.mpEntries);
}

bool GlTextureUnits::_upload(const TexObj& texture, SEntry& entry)
{
    const bool indexed = isIndexed(texture.meFormat);
    const TlutObj* tlut = indexed ? &maTluts[texture.muTlutSlot % kMaxTlutSlots] : nullptr;
    uint32_t levels = 1;
    if (texture.mbMipMap)
    {
        // The highest LOD is rounded to the nearest level, and halving stops before a side reaches
        // 0. A 64 x 2 texture with a maximum LOD of 4 gets two levels, 64 x 2 and 32 x 1, as 2 >>
        // 2 is 0.
        const uint32_t maxLevel = texture.mfMaxLod > 0.0f ? static_cast<uint32_t>(texture.mfMaxLod + 0.5f) : 0;
        while (levels <= maxLevel && (texture.muWidth >> levels) > 0 && (texture.muHeight >> levels) > 0)
            ++levels;
    }
    const uint32_t limit = texture.muByteSize ? texture.muByteSize
                                              : GetTexBufferSize(texture.muWidth, texture.muHeight, texture.meFormat,
                                                                 texture.mbMipMap != 0, levels - 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uint32_t offset = 0;
    for (uint32_t level = 0; level < levels; ++level)
    {
        const uint32_t w = texture.muWidth >> level, h = texture.muHeight >> level;
        const size_t bytes = static_cast<size_t>(w) * h * 4;
        // Untiled RGBA8 is uploaded as it lies; the decoder writes every texel
        // of the scratch, which is kept (and so not cleared) from upload to upload.
        const uint8_t* rgba = texture.mpPixels + offset;
        // offset is compared with limit first, because limit - offset is unsigned and would wrap
        // round to a huge value.
        if (texture.meFormat != kTfLinearRGBA8 || offset > limit || bytes > limit - offset)
        {
            if (mScratch.size() < bytes)
                mScratch.resize(bytes);
            rgba = mScratch.data();
            if (offset > limit || !DecodeTexLevel(texture.mpPixels + offset, limit - offset, w, h, texture.meFormat,
                                                  tlut, mScratch.data()))
            {
                if (level == 0)
                    return false;
                // If level 2 fails, levels becomes 2 and the maximum level set below is 1, so GL
                // treats the texture as complete without the rest.
                levels = level; // sample the levels that decoded
                break;
            }
        }
        // The same size again replaces the texels in the storage GL already has.
        if (level < kKeptLevels && entry.mauSize[level][0] == w && entry.mauSize[level][1] == h)
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                            static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        else
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, static_cast<GLsizei>(w),
                         static_cast<GLsizei>(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        if (level < kKeptLevels)
        {
            entry.mauSize[level][0] = w;
            entry.mauSize[level][1] = h;
        }
        // Levels follow one another in the image, each starting at a multiple of 32 bytes: a level
        // of 40 bytes moves the offset on by 64.
        offset += (GetTexLevelSize(w, h, texture.meFormat) + 31) & ~31u;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    return true;
}

bool GlTextureUnits::LoadTexObj(uint32_t unit, const TexObj& texture)
{
    glActiveTexture(GL_TEXTURE0 + (unit < kMaxTexUnits ? unit : 0));
    if (!texture.mpPixels || texture.muSerial == 0 || texture.muWidth == 0 || texture.muHeight == 0)
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        return false;
    }
    const GLuint target = mpTargets ? mpTargets->SampledTexture(texture) : 0;
    // The first load of a serial creates a zeroed entry. Its version 0 differs from the 1 that
    // InitTexObj starts with, so that load uploads.
    SEntry& entry = mEntries[texture.muSerial];
    if (entry.muName == 0 && target == 0)
        glGenTextures(1, &entry.muName);
    glBindTexture(GL_TEXTURE_2D, target ? target : entry.muName);
    const uint64_t paletteKey = _paletteKey(texture);
    if (target)
        entry.mbValid = true;
    else if (entry.muVersion != texture.muVersion || entry.muPaletteKey != paletteKey)
    {
        entry.mbValid = _upload(texture, entry);
        if (!entry.mbValid)
            Log::Warning("GlBackend", "texture %u (format %u, %u x %u) cannot be decoded", texture.muSerial,
                         texture.meFormat, texture.muWidth, texture.muHeight);
        // Recorded after a failure too: an image that cannot be decoded is not tried and reported
        // again until its version or palette changes.
        entry.muVersion = texture.muVersion;
        entry.muPaletteKey = paletteKey;
    }
    const bool indexed = isIndexed(texture.meFormat);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(texture.meWrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(texture.meWrapT));
    // Without mipmaps only the choice within a level counts, so the three filters that take the
    // nearest texel become GL_NEAREST and the others GL_LINEAR.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    texture.mbMipMap ? glFilter(texture.meMinFilter, indexed)
                                     : (texture.meMinFilter == kNear || texture.meMinFilter == kNearMipNear ||
                                                texture.meMinFilter == kNearMipLin
                                            ? GL_NEAREST
                                            : GL_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.meMagFilter == kNear ? GL_NEAREST : GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, texture.mfMinLod);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, texture.mbMipMap ? texture.mfMaxLod : 0.0f);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, texture.mfLodBias);
    if (!entry.mbValid)
        glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return entry.mbValid;
}

void GlTextureUnits::Release(uint32_t serial)
{
    auto found = mEntries.find(serial);
    if (found == mEntries.end())
        return;
    // The name is still 0 when the serial was only sampled from a copy target; glDeleteTextures
    // ignores 0.
    glDeleteTextures(1, &found->second.muName);
    mEntries.erase(found);
}

} // namespace Gx
} // namespace Qorv
