/*
 * Builds the byte payloads of several asset types, each function returning a complete buffer that
 * its caller can put in a record. Most go through DiscBytes or a plain copy; CutsceneData uses the
 * little-endian helpers here instead. Lengths and counts come from the arguments, while the
 * contents are written unchecked.
 */
#include "tools/lib/stream/AssetPayloads.h"

#include "engine/core/asset/LuaHandler.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/device/ColorFormat.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"
#include "tools/lib/io/DiscBytes.h"

#include <cstring>

namespace Qorv {
namespace Tools {
namespace AssetPayloads {

namespace {

// Lowest byte first, whatever the host's order: 0x12345678 becomes 78 56 34 12.
void PutLittleU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutLittleText(std::vector<uint8_t>& out, const std::string& text)
{
    PutLittleU32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Lua(const std::string& source)
{
    DiscBytes out;
    // Zeros hold the header's place so that the script starts at kHeaderSize.
    out.PutZeros(LuaHandler::kHeaderSize);
    out.PutBytes(source.data(), source.size());
    return out.Bytes();
}

std::vector<uint8_t> TextureRef(const std::string& name)
{
    return Text(name);
}

std::vector<uint8_t> Blob(const std::vector<uint8_t>& bytes)
{
    DiscBytes out;
    out.PutU32(static_cast<uint32_t>(bytes.size()));
    out.PutBytes(bytes);
    return out.Bytes();
}

std::vector<uint8_t> TextureDictionary(const std::vector<std::string>& textureNames)
{
    // Each name a small grey RGB565 raster.
    TextureDictionaryWriter writer;
    for (const std::string& name : textureNames)
    {
        SRasterImage image;
        image.name = name;
        image.width = image.height = 4;
        image.format = ColorFormat::kR5G6B5;
        // Sixteen pixels of four bytes each, 64 in all, every channel at 128, alpha included.
        image.rgba.assign(4 * 4 * 4, 128);
        writer.AddRaster(image);
    }
    return writer.Bytes();
}

// A null track and an empty one differ: null writes only a flag of 0, while an empty track writes
// a flag of 1, the version and a count of 0.
std::vector<uint8_t> Anim(const std::vector<SAnimEvent>* track, const std::vector<uint8_t>& animation)
{
    DiscBytes out;
    out.PutU32(track ? 1 : 0);
    if (track)
    {
        out.PutU32(AnimEventTrack::kVersion);
        out.PutU32(static_cast<uint32_t>(track->size()));
        for (const SAnimEvent& event : *track)
        {
            out.PutF32(event.time);
            out.PutU32(event.type);
            out.PutU32(static_cast<uint32_t>(event.name.size()));
            out.PutBytes(event.name.data(), event.name.size());
        }
    }
    // No length comes before the animation, so it takes up the rest of the payload.
    out.PutBytes(animation);
    return out.Bytes();
}

std::vector<uint8_t> CutsceneData(const std::string& name, uint32_t keyframeTrack,
                                  const std::vector<std::string>& strings, const std::vector<SCutsceneEvent>& events)
{
    std::vector<uint8_t> out;
    PutLittleText(out, name);
    PutLittleU32(out, keyframeTrack);
    PutLittleU32(out, static_cast<uint32_t>(strings.size()));
    for (const std::string& text : strings)
        PutLittleText(out, text);
    PutLittleU32(out, static_cast<uint32_t>(events.size()));
    for (const SCutsceneEvent& event : events)
    {
        // The index refers to the strings written above and is not checked against their number.
        PutLittleU32(out, event.stringIndex);
        PutLittleU32(out, event.number);
        uint32_t bits;
        // Copying the bits lets the float pass through the integer helper unchanged: 1.0 is
        // 0x3F800000 and is stored as 00 00 80 3F.
        std::memcpy(&bits, &event.time, sizeof bits);
        PutLittleU32(out, bits);
    }
    return out;
}

} // namespace AssetPayloads
} // namespace Tools
} // namespace Qorv
