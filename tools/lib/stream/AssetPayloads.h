#pragma once
// Payloads of asset records, one builder per asset type.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {
namespace AssetPayloads {

// "TEXT": the text's bytes, no terminator.
std::vector<uint8_t> Text(const std::string& text);
// "LUA": an unused u32, then the script source.
std::vector<uint8_t> Lua(const std::string& source);
// "TEXTUREREF": the texture's name, no terminator.
std::vector<uint8_t> TextureRef(const std::string& name);

// The opaque resource image that the least readers of the graphics,
// collision, sound and shell types consume: a u32 byte count and the bytes.
std::vector<uint8_t> Blob(const std::vector<uint8_t>& bytes);

// "TEXTUREDICT": a texture dictionary with one small RGB565 raster per name
// (TextureDictionaryWriter writes any other).
std::vector<uint8_t> TextureDictionary(const std::vector<std::string>& textureNames);

struct SAnimEvent
{
    float time;
    uint32_t type; // 0 sound, 1 effect, 2 notification
    std::string name;
};
// "ANIM": a u32 event-track flag, the track when the flag is set (u32 version,
// u32 count, per event f32 time, u32 type, u32 name length and name), then
// the animation file (AnimFileWriter).
std::vector<uint8_t> Anim(const std::vector<SAnimEvent>* track, const std::vector<uint8_t>& animation);

struct SCutsceneEvent
{
    uint32_t stringIndex;
    uint32_t number;
    float time;
};
// "CUTSCENEDATA": little-endian, unlike everything around it (see
// engine/core/asset/CutsceneDataFormat.h).
std::vector<uint8_t> CutsceneData(const std::string& name, uint32_t keyframeTrack,
                                  const std::vector<std::string>& strings, const std::vector<SCutsceneEvent>& events);

} // namespace AssetPayloads
} // namespace Tools
} // namespace Qorv
