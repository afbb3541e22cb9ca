/*
 * Converts a directory of sources into the files of a disc. Build walks the tree and BuildOne
 * picks a converter by the end of the file name; the converters return bytes that are written
 * under the same relative path, and files of other kinds are copied. A stream source is first
 * merged with the sources it includes or extends, then its assets, attached lists and objects are
 * fed to a StreamWriter in that order. Helpers report bad input by throwing, and the public
 * functions turn that into false and an error text.
 */
#include "tools/lib/disc/DiscBuilder.h"

#include "engine/collision/CollisionMaterialsHandler.h"
#include "engine/collision/CollisionMeshHandler.h"
#include "engine/core/asset/ConversationFileFormat.h"
#include "engine/core/asset/CutsceneDataFormat.h"
#include "engine/core/asset/LuaHandler.h"
#include "engine/core/asset/TextResource.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/text/SceneList.h"
#include "engine/gfx/anim/AnimHandler.h"
#include "engine/gfx/anim/SplineHandler.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/render/RenderObjectHandler.h"
#include "engine/gfx/render/RenderWorldHandler.h"
#include "engine/gfx/texture/TextureDictionaryHandler.h"
#include "engine/gfx/texture/TextureReferenceHandler.h"
#include "engine/shell/ShellDataHandler.h"
#include "engine/sound/Bank.h"
#include "engine/sound/SoundRecordFormat.h"

#include "tools/lib/2d/BankBuilder.h"
#include "tools/lib/collision/CollisionWriter.h"
#include "tools/lib/gfx/AnimFileWriter.h"
#include "tools/lib/gfx/ModelSource.h"
#include "tools/lib/gfx/SplineWriter.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"
#include "tools/lib/io/SourceError.h"
#include "tools/lib/shell/ShellDataWriter.h"
#include "tools/lib/sound/AudWriter.h"
#include "tools/lib/sound/BankSource.h"
#include "tools/lib/sound/BankWriter.h"
#include "tools/lib/sound/SoundRecordWriter.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"
#include "tools/lib/text/ConversationFileWriter.h"
#include "tools/lib/text/TableWriter.h"
#include "tools/lib/video/VideoClipWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <unordered_set>

namespace Qorv {
namespace Tools {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Takes a JSON integer or a string. Base 0 lets the string choose its notation, so "16" and "0x10"
// both give 16, while "010" is octal and gives 8. The used count rejects trailing characters such
// as "12x"; text that does not start with a number makes stoull throw.
uint64_t ParseId(const json& value)
{
    if (value.is_number_unsigned() || value.is_number_integer())
        return value.get<uint64_t>();
    if (value.is_string())
    {
        const std::string text = value.get<std::string>();
        size_t used = 0;
        uint64_t id = std::stoull(text, &used, 0);
        if (used == text.size())
            return id;
    }
    FailSource("bad id " + value.dump());
}

// Whitespace is dropped before the digits are paired, so long dumps can be broken up freely: "0A
// ff" gives 10 and 255. An empty string gives no bytes.
std::vector<uint8_t> ParseHex(const json& value)
{
    const std::string text = value.get<std::string>();
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits.push_back(c);
    if (digits.size() % 2)
        FailSource("odd number of hex digits: " + text.substr(0, 40));
    for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps line ends and other bytes as they are, because the same function reads
    // scripts and JSON.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        FailSource("cannot read " + path.string());
    std::ostringstream text;
    // For an empty file this sets the fail bit of text, but str() still returns an empty string,
    // so an empty file is not an error.
    text << in.rdbuf();
    return text.str();
}

json ParseJson(const std::string& text)
{
    // Exceptions are turned off here, so bad text comes back as a discarded value and is reported
    // as a source error like the others.
    json source = json::parse(text, nullptr, false);
    if (source.is_discarded())
        FailSource("not valid JSON");
    return source;
}

// Type 2 keys hold a single value, which is kept in position[0]. "position" and "rotation" are
// optional and leave the key's defaults when absent, but one that is present needs its 3 or 4
// numbers, since at() throws past the end. Keys stay in source order.
std::vector<SAnimKey> AnimKeys(const json& keys, uint8_t type)
{
    std::vector<SAnimKey> out;
    for (const json& entry : keys)
    {
        SAnimKey key;
        key.time = NeedMember(entry, "time").get<float>();
        if (type == 2)
            key.position[0] = NeedMember(entry, "value").get<float>();
        for (int i = 0; i < 3 && entry.contains("position"); ++i)
            key.position[i] = entry.at("position").at(i).get<float>();
        for (int i = 0; i < 4 && entry.contains("rotation"); ++i)
            key.rotation[i] = entry.at("rotation").at(i).get<float>();
        out.push_back(key);
    }
    return out;
}

// {"type": 1, "duration": 2.0, "poseOffset": 0, "tracks": [{"target": 0,
// "keys": [{"time": 0, "position": [x, y, z], "rotation": [x, y, z, w]}],
// "rotationKeys": [...] (type 3)}]}; type-2 keys carry "value".
std::vector<uint8_t> AnimFileFromSource(const json& json)
{
    SAnimSource source;
    source.type = json.value("type", 1u);
    if (source.type < 1 || source.type > 3)
        FailSource("an animation's type must be 1, 2 or 3");
    source.duration = json.value("duration", -1.0f);
    source.poseOffset = json.value("poseOffset", 0u);
    for (const auto& entry : NeedMember(json, "tracks"))
    {
        SAnimSourceTrack track;
        track.target = NeedMember(entry, "target").get<uint32_t>();
        track.keys = AnimKeys(NeedMember(entry, "keys"), source.type);
        if (source.type == 3)
            track.rotationKeys = AnimKeys(NeedMember(entry, "rotationKeys"), source.type);
        // Type 3 keeps two key lists per track and needs both filled; for types 1 and 2
        // "rotationKeys" is not read.
        if (track.keys.empty() || (source.type == 3 && track.rotationKeys.empty()))
            FailSource("an animation track needs keys");
        source.tracks.push_back(track);
    }
    return WriteAnimFile(source);
}

// An asset without "events" passes a null track, while "events": [] passes an empty one, so the
// payload writer can tell the two apart.
std::vector<uint8_t> AnimPayload(const json& asset)
{
    std::vector<AssetPayloads::SAnimEvent> track;
    bool hasTrack = asset.contains("events");
    if (hasTrack)
        for (const json& event : asset.at("events"))
            track.push_back({NeedMember(event, "time").get<float>(), NeedMember(event, "type").get<uint32_t>(),
                             NeedMember(event, "name").get<std::string>()});
    const std::vector<uint8_t> animation = AnimFileFromSource(NeedMember(asset, "animation"));
    return AssetPayloads::Anim(hasTrack ? &track : nullptr, animation);
}

// "points": [x, y, z] or [x, y, z, weight] each; "degree" (3) and "knots"
// (clamped at both ends) are optional.
std::vector<uint8_t> SplinePayload(const json& asset)
{
    SSplineSource source;
    source.degree = asset.value("degree", 3u);
    for (const json& point : NeedMember(asset, "points"))
    {
        if (!point.is_array() || point.size() < 3 || point.size() > 4)
            FailSource("a spline point is [x, y, z] or [x, y, z, weight]: " + point.dump());
        // The fourth number is the weight, and a point of three numbers gets weight 1.
        source.points.push_back({point.at(0).get<float>(), point.at(1).get<float>(), point.at(2).get<float>(),
                                 point.size() == 4 ? point.at(3).get<float>() : 1.0f});
    }
    for (const json& knot : asset.value("knots", json::array()))
        source.knots.push_back(knot.get<float>());
    return SplineWriter::Bytes(source);
}

// "name" is required, while "strings" and "events" may be left out and then count as empty lists.
// An event that is present needs all three of its fields.
std::vector<uint8_t> CutscenePayload(const json& asset)
{
    std::vector<std::string> strings;
    for (const json& text : asset.value("strings", json::array()))
        strings.push_back(text.get<std::string>());
    std::vector<AssetPayloads::SCutsceneEvent> events;
    for (const json& event : asset.value("events", json::array()))
        events.push_back({NeedMember(event, "string").get<uint32_t>(), NeedMember(event, "number").get<uint32_t>(),
                          NeedMember(event, "time").get<float>()});
    return AssetPayloads::CutsceneData(NeedMember(asset, "name").get<std::string>(),
                                       asset.value("keyframeTrack", kCutsceneDataDefaultKeyframeTrack), strings,
                                       events);
}

// Collision meshes name their materials after the stream's materials record, which precedes them.
std::vector<uint8_t> CollisionPayload(const json& asset, const std::string& type,
                                      std::vector<std::string>& materialNames)
{
    std::vector<uint8_t> out;
    std::string error;
    // The asset is turned back into text because CollisionWriter takes JSON as a string. A
    // materials record fills materialNames and a mesh reads it, so a mesh placed before that
    // record finds no names and can give its materials only by index. A second materials record
    // replaces the names for the meshes after it.
    const bool built = type == CollisionMaterialsHandler::kTypeName
                           ? CollisionWriter::MaterialsFromJson(asset.dump(), out, materialNames, error)
                           : CollisionWriter::MeshFromJson(asset.dump(), materialNames, out, error);
    if (!built)
        FailSource(type + " asset: " + error);
    return out;
}

// A colour format by number or by name.
uint32_t FormatNumber(const json& format)
{
    static const std::pair<const char*, uint32_t> kFormats[] = {
        {"RGBA8", 0}, {"RGB565", 4}, {"CI4", 20}, {"CI8", 21},       {"CI14", 22}, {"RGB5A3", 24},
        {"CMPR", 25}, {"I8", 26},    {"IA8", 27}, {"RGB565_I8", 28}, {"A8", 29}};
    // kCount stands for a format that was not recognised: an unknown name, a negative number or a
    // fraction. Nothing fails here; the value goes on to the code that encodes the picture. Names
    // must match exactly, so "CI8" gives 21 but "ci8" gives kCount.
    uint32_t number = format.is_number_unsigned() ? format.get<uint32_t>() : ColorFormat::kCount;
    for (const auto& known : kFormats)
        if (format.is_string() && format.get<std::string>() == known.first)
            number = known.second;
    return number;
}

void PageSize(const json& source, int& width, int& height)
{
    const json& page = NeedMember(source, "page");
    if (!page.is_array() || page.size() != 2)
        FailSource("\"page\" is [width, height]");
    width = page.at(0).get<int>();
    height = page.at(1).get<int>();
}

// Font source "NAME.font.json": { "scale": 2, "page": [256, 128], "builtin": "ascii", "format": "IA8",
// "glyphs": [ { "code": "0x30A2", "descent": 1, "rows": ["..#..", ...] } ] }.
SBuiltBank FontFromJson(const json& source, const std::string& name)
{
    SFontSource font;
    font.name = name;
    font.scale = source.value("scale", 1);
    PageSize(source, font.pageWidth, font.pageHeight);
    // Without "format" the font keeps the default set in SFontSource.
    if (source.contains("format"))
        font.format = FormatNumber(source.at("format"));
    const std::string builtin = source.value("builtin", std::string());
    if (!builtin.empty() && builtin != "ascii")
        FailSource("unknown built-in glyph set \"" + builtin + "\"");
    font.builtinAscii = builtin == "ascii";
    for (const json& entry : source.value("glyphs", json::array()))
    {
        SGlyphSource glyph;
        // The code goes through ParseId so that it can be written in hex: "0x30A2" becomes 12450.
        glyph.code = static_cast<unsigned>(ParseId(NeedMember(entry, "code")));
        glyph.descent = entry.value("descent", 0);
        for (const json& row : NeedMember(entry, "rows"))
            glyph.rows.push_back(row.get<std::string>());
        font.glyphs.push_back(std::move(glyph));
    }
    SBuiltBank built;
    std::string error;
    if (!BuildFont(font, built, error))
        FailSource(error);
    return built;
}

// Sprite-sheet source: { "name": "LoadingBank", "page": [128, 64], "format": "RGBA8",
// "frames": [ { "id": 0, "png": "picture.png", "cut": [x, y, width, height] } ] }; PNG paths are
// relative to the source, "cut" is optional and the name defaults to the file's.
SBuiltBank SpriteSheetFromFile(const fs::path& path, std::string name = std::string())
{
    const json source = ParseJson(ReadFile(path));
    SSpriteSheetSource sheet;
    // The name in the source wins over the argument. BuildOne passes the file's base name as
    // fallback; AssetPayload passes none, so there a sheet without "name" gets an empty one.
    sheet.name = source.value("name", name);
    PageSize(source, sheet.pageWidth, sheet.pageHeight);
    if (source.contains("format"))
        sheet.format = FormatNumber(source.at("format"));
    for (const json& entry : NeedMember(source, "frames"))
    {
        SFrameSource frame;
        frame.id = NeedMember(entry, "id").get<int>();
        frame.png = (path.parent_path() / NeedMember(entry, "png").get<std::string>()).string();
        // Without "cut" the frame's cut flag and rectangle keep their defaults. With it the four
        // numbers must all be there, and the flag tells the builder to use them.
        if (entry.contains("cut"))
        {
            const json& cut = entry.at("cut");
            if (!cut.is_array() || cut.size() != 4)
                FailSource("\"cut\" is [x, y, width, height]");
            frame.cut = true;
            frame.x = cut.at(0).get<int>();
            frame.y = cut.at(1).get<int>();
            frame.width = cut.at(2).get<int>();
            frame.height = cut.at(3).get<int>();
        }
        sheet.frames.push_back(std::move(frame));
    }
    SBuiltBank built;
    std::string error;
    if (!BuildSpriteSheet(sheet, built, error))
        FailSource(path.filename().string() + ": " + error);
    return built;
}

// "rasters": each a name, a PNG source, a colour format (by number or name) and a mip level count.
// Format 28 ("RGB565_I8") writes the PNG's alpha as the raster's "I8_%u" companion before it.
std::vector<uint8_t> TextureDictionaryPayload(const json& asset, const fs::path& baseDir)
{
    TextureDictionaryWriter writer;
    for (const json& raster : NeedMember(asset, "rasters"))
    {
        const std::string name = NeedMember(raster, "name").get<std::string>();
        const json& format = NeedMember(raster, "format");
        const uint32_t number = FormatNumber(format);
        const std::string png = (baseDir / NeedMember(raster, "png").get<std::string>()).string();
        if (!writer.AddPng(name, png, number, raster.value("levels", 1u)))
            FailSource("texture \"" + name + "\" cannot be encoded from " + png + " in format " + format.dump());
    }
    return writer.Bytes();
}

// "RENDEROB": a model source inline or in a file beside the stream source.
std::vector<uint8_t> ModelPayload(const json& asset, const fs::path& baseDir)
{
    const json& model = asset.at("model");
    // A string is a file name relative to baseDir, anything else is the model itself. This parse
    // call throws on bad text, so the error carries the library's own message.
    const json source = model.is_string() ? json::parse(ReadFile(baseDir / model.get<std::string>())) : model;
    std::string error;
    std::vector<uint8_t> file = CompileModel(source, error);
    // An empty result is how CompileModel reports failure. The message quotes at most 60
    // characters because an inline model can be very long.
    if (file.empty())
        FailSource("model " + model.dump().substr(0, 60) + ": " + error);
    return file;
}

// "RENDERWORLD": a level-geometry source inline or in a file beside the stream source.
std::vector<uint8_t> LevelGeometryPayload(const json& asset, const fs::path& baseDir)
{
    const json& geometry = asset.at("geometry");
    const json source = geometry.is_string() ? json::parse(ReadFile(baseDir / geometry.get<std::string>())) : geometry;
    std::string error;
    // Works as for models: an empty result means failure, with the reason in error.
    std::vector<uint8_t> file = CompileLevelGeometry(source, error);
    if (file.empty())
        FailSource("level geometry " + geometry.dump().substr(0, 60) + ": " + error);
    return file;
}

// "SHELLDATA": a "NAME.shell.json" source, its PNGs beside it.
std::vector<uint8_t> ShellPayload(const fs::path& source)
{
    ShellData::SChunk chunk;
    std::vector<uint8_t> payload;
    std::string error;
    // The order matters: Write needs the chunk that FromJson fills and is skipped when reading
    // fails. Both report through the same error text.
    if (!ShellData::FromJson(ReadFile(source), source.parent_path().string(), chunk, error) ||
        !ShellData::Write(chunk, payload, error))
        FailSource(source.filename().string() + ": " + error);
    return payload;
}

// The bank of a source "NAME.vbk.json".
void BankFromSource(const fs::path& source, BankWriter& writer);

// Each marker is an array of three unsigned numbers, passed on in source order. A shorter array
// makes at() throw, and entries after the third are ignored.
std::vector<SAudioMarker> MarkersOf(const json& asset)
{
    std::vector<SAudioMarker> markers;
    for (const json& marker : NeedMember(asset, "markers"))
        markers.push_back({marker.at(0).get<uint32_t>(), marker.at(1).get<uint32_t>(), marker.at(2).get<uint32_t>()});
    return markers;
}

// Picks a payload by type and by the keys the asset has; the first match wins. "raw" comes before
// the type checks, so a payload of any type can be given as plain hex. Some types are tested more
// than once, with the form that needs a special key first: a sprite sheet must be seen before the
// text branch, which would otherwise ask for "text".
std::vector<uint8_t> AssetPayload(const json& asset, const std::string& type, const fs::path& baseDir,
                                  std::vector<std::string>& materialNames)
{
    if (asset.contains("raw"))
        return ParseHex(asset.at("raw"));
    if (type == Sound::kSoundBankTypeName && asset.contains("bank"))
    {
        BankWriter writer;
        // The stream's record holds just the index table of the bank. The full image is built from
        // a bank source by BankFromJson and written as a file of its own, so both should come from
        // the same source to agree.
        BankFromSource(baseDir / asset.at("bank").get<std::string>(), writer);
        return BankWriter::SoundBankRecord(NeedMember(asset, "name").get<std::string>(), asset.value("flag", 0u),
                                           writer.BuildIndexTable());
    }
    if (type == Sound::kSoundRefTypeName && asset.contains("sample"))
        return SoundRecords::SoundRef(asset.at("sample").get<uint32_t>());
    if (type == Sound::kAudioMarkerTypeName && asset.contains("markers"))
        return SoundRecords::AudioMarkers(MarkersOf(asset));
    if ((type == CollisionMaterialsHandler::kTypeName && asset.contains("names")) ||
        (type == CollisionMeshHandler::kTypeName && asset.contains("objects")))
        return CollisionPayload(asset, type, materialNames);
    if ((type == TextureDictionaryHandler::kTypeName || type == TextResource::kTypeName) &&
        asset.contains("spriteSheet"))
    {
        // One sheet source can feed two assets: the text asset takes the metrics and the texture
        // dictionary takes the pictures. The sheet is built again for each, so they match when
        // both name the same file.
        const SBuiltBank sheet = SpriteSheetFromFile(baseDir / asset.at("spriteSheet").get<std::string>());
        if (type == TextResource::kTypeName)
            return AssetPayloads::Text(sheet.metrics);
        return sheet.dictionary;
    }
    if (type == TextResource::kTypeName)
        return AssetPayloads::Text(NeedMember(asset, "text").get<std::string>());
    if (type == LuaHandler::kTypeName)
    {
        // "file" wins when an asset has both a file and an inline "source".
        if (asset.contains("file"))
            return AssetPayloads::Lua(ReadFile(baseDir / asset.at("file").get<std::string>()));
        return AssetPayloads::Lua(NeedMember(asset, "source").get<std::string>());
    }
    if (type == TextureReferenceHandler::kTypeName)
        return AssetPayloads::TextureRef(NeedMember(asset, "name").get<std::string>());
    if (type == AnimHandler::kTypeName)
        return AnimPayload(asset);
    if (type == TextureDictionaryHandler::kTypeName && asset.contains("rasters"))
        return TextureDictionaryPayload(asset, baseDir);
    if (type == TextureDictionaryHandler::kTypeName)
    {
        // Without "rasters" the dictionary is made from names alone, and without "textures" from
        // an empty list.
        std::vector<std::string> names;
        for (const json& name : asset.value("textures", json::array()))
            names.push_back(name.get<std::string>());
        return AssetPayloads::TextureDictionary(names);
    }
    if (type == kCutsceneDataTypeName)
        return CutscenePayload(asset);
    if (type == ShellDataHandler::kTypeName && asset.contains("shell"))
        return ShellPayload(baseDir / asset.at("shell").get<std::string>());
    if (type == SplineHandler::kTypeName && asset.contains("points"))
        return SplinePayload(asset);
    if (type == RenderObjectHandler::kTypeName && asset.contains("model"))
        return ModelPayload(asset, baseDir);
    if (type == RenderWorldHandler::kTypeName && asset.contains("geometry"))
        return LevelGeometryPayload(asset, baseDir);
    // Reached by types without a branch above and by known types that lack their special key, such
    // as a spline without "points". With no "blob" either, the payload is built from no bytes.
    return AssetPayloads::Blob(asset.contains("blob") ? ParseHex(asset.at("blob")) : std::vector<uint8_t>());
}

// A number, or "nan", "inf" or "-inf" (JSON has no words for them; damaged fixtures need them).
float Float(const json& value)
{
    if (value.is_string())
    {
        const std::string word = value.get<std::string>();
        if (word == "nan")
            return std::numeric_limits<float>::quiet_NaN();
        if (word == "inf" || word == "-inf")
            return word[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    // Strings other than the three words end here too, since a string is not a number.
    if (!value.is_number())
        FailSource("not a number: " + value.dump());
    return value.get<float>();
}

// The type word decides how "value" is read. A "bool" may be true or false, stored as 1 or 0, or a
// number, which is kept as it is. Vectors, matrices and colours are arrays, and a short one makes
// at() throw; a matrix is four rows of three numbers. "asset" and "instance" go through ParseId
// and so accept hex strings.
void AddProperty(PropertyListBuilder& list, const json& property)
{
    const std::string name = NeedMember(property, "name").get<std::string>();
    const std::string type = NeedMember(property, "type").get<std::string>();
    const json& value = NeedMember(property, "value");
    if (type == "float")
        list.Float(name, Float(value));
    else if (type == "int")
        list.Int(name, value.get<int32_t>());
    else if (type == "bool")
        list.Bool(name, value.is_boolean() ? (value.get<bool>() ? 1u : 0u) : value.get<uint32_t>());
    else if (type == "enum")
        list.Enum(name, value.get<int32_t>());
    else if (type == "vector")
        list.Vector(name, Float(value.at(0)), Float(value.at(1)), Float(value.at(2)));
    else if (type == "matrix")
    {
        float rows[4][3];
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                rows[row][column] = Float(value.at(row).at(column));
        list.Matrix(name, rows);
    }
    else if (type == "string")
        list.String(name, value.get<std::string>());
    else if (type == "texture")
        list.Texture(name, value.get<uint32_t>());
    else if (type == "color")
        list.Color(name, value.at(0).get<uint8_t>(), value.at(1).get<uint8_t>(), value.at(2).get<uint8_t>(),
                   value.at(3).get<uint8_t>());
    else if (type == "asset")
        list.Asset(name, ParseId(value));
    else if (type == "instance")
        list.Instance(name, ParseId(value));
    else
        FailSource("unknown property type \"" + type + "\" of \"" + name + "\"");
}

void AddObject(StreamWriter& writer, const json& object)
{
    // The writer hands back a reference to the new record, which is filled in place and not used
    // after this function returns.
    SObjectRecord& record =
        writer.AddObject(ParseId(NeedMember(object, "id")), NeedMember(object, "class").get<std::string>(),
                         object.value("name", std::string()));
    for (const json& list : object.value("lists", json::array()))
    {
        PropertyListBuilder properties;
        for (const json& property : list.value("properties", json::array()))
            AddProperty(properties, property);
        // The properties are complete before the list is added, so each list gets a builder of its
        // own.
        record.List(NeedMember(list, "name").get<std::string>(), properties);
    }
    if (record.lists.size() > 255)
        FailSource("object \"" + record.name + "\" has more than 255 property lists");
}

// A name of exactly limit bytes is accepted. The length is counted in bytes, so a UTF-8 letter
// outside ASCII counts more than once.
void CheckName(const std::string& name, const char* what, size_t limit = PropertyList::kNameLength)
{
    if (name.size() > limit)
        FailSource(std::string(what) + " \"" + name + "\" is longer than " + std::to_string(limit) + " characters");
}

// One record of a stream source with the directory its file references
// resolve against (an included file's records keep their own).
struct SSourceRecord
{
    json record;
    fs::path baseDir;
};

// An included file, parsed once and then read for each of the three arrays. Markers find it by
// comparing name as text, so they must spell it exactly as the "include" list does.
struct SIncludedSource
{
    std::string name; // as the including source lists it
    json source;
    fs::path baseDir;
};

// The three arrays in the order in which they will go into the stream.
struct SMergedSource
{
    std::vector<SSourceRecord> assets, objects, attached;
};

// Merges one array ("assets", "objects" or "attached") of a source and its
// includes. A marker {"include": NAME, "through": ID} in the array places the
// included records up to ID (the last marker may leave "through" out: the
// rest); an include without markers goes first, ahead of the source's own.
std::vector<SSourceRecord> MergeArray(const json& source, const fs::path& baseDir,
                                      const std::vector<SIncludedSource>& includes, const char* array, const char* key)
{
    std::vector<SSourceRecord> own;
    // The number of records of each include already placed in this array. A later marker goes on
    // from there: with included records 1, 2, 3, 4, the entries "through" 2, an own record A and a
    // marker without "through" give 1, 2, A, 3, 4.
    std::vector<size_t> cursor(includes.size(), 0);
    std::vector<bool> placed(includes.size(), false);
    for (const json& entry : source.value(array, json::array()))
    {
        if (!entry.is_object() || !entry.contains("include"))
        {
            own.push_back({entry, baseDir});
            continue;
        }
        const std::string name = entry.at("include").get<std::string>();
        size_t which = 0;
        while (which < includes.size() && includes[which].name != name)
            ++which;
        if (which == includes.size())
            FailSource("\"" + name + "\" is placed in \"" + std::string(array) + "\" but not in the \"include\" list");
        const SIncludedSource& included = includes[which];
        const json& records = included.source.value(array, json::array());
        // Set even when the include has no such records, so that it counts as placed and is not
        // added again in front.
        placed[which] = true;
        const bool toEnd = !entry.contains("through");
        const uint64_t through = toEnd ? 0 : ParseId(entry.at("through"));
        // A marker without "through" looks for no id, so it succeeds even when nothing is left to
        // place.
        bool found = toEnd;
        while (cursor[which] < records.size())
        {
            // The cursor moves on before the id is compared, so the record named by "through" is
            // itself placed and the next marker starts after it.
            const json& record = records[cursor[which]++];
            own.push_back({record, included.baseDir});
            if (!toEnd && ParseId(NeedMember(record, key)) == through)
            {
                found = true;
                break;
            }
        }
        // The search only goes forward. An id that an earlier marker has already passed is not
        // found, which keeps the included records in their own order and stops them from being
        // placed twice.
        if (!found)
            FailSource("\"" + name + "\" has no " + std::string(array) + " record " + entry.at("through").dump() +
                       " after the ones already placed");
    }
    std::vector<SSourceRecord> merged;
    for (size_t i = 0; i < includes.size(); ++i)
    {
        const json& records = includes[i].source.value(array, json::array());
        // Records left after the last marker would otherwise be dropped silently. The cursor is at
        // least 1 here: a marker with "through" has placed the record it names, and one without
        // leaves nothing over, so cursor - 1 is the last record placed.
        if (placed[i] && cursor[i] < records.size())
            FailSource("\"" + includes[i].name + "\" has " + array + " records after " +
                       NeedMember(records[cursor[i] - 1], key).dump() + " that no marker places");
        // Includes without a marker go in front in the order of the "include" list. This is
        // decided per array, so a source can place an include's objects by marker and leave its
        // assets to come first.
        if (!placed[i])
            for (const json& record : records)
                merged.push_back({record, includes[i].baseDir});
    }
    merged.insert(merged.end(), own.begin(), own.end());
    return merged;
}

SMergedSource MergeSource(const json& source, const fs::path& baseDir, int depth = 0);

// A source's "include" list names other sources (relative to it) whose
// records are merged into it; an included source may not include again.
SMergedSource MergeIncludes(const json& source, const fs::path& baseDir)
{
    std::vector<SIncludedSource> includes;
    for (const json& name : source.value("include", json::array()))
    {
        const fs::path path = baseDir / name.get<std::string>();
        // The include's own directory is kept with it, so that its file names resolve beside it
        // and not beside the including source.
        SIncludedSource included{name.get<std::string>(), ParseJson(ReadFile(path)), path.parent_path()};
        if (!included.source.is_object())
            FailSource(included.name + ": an included source must be an object");
        // Includes therefore go one level deep and cannot form a loop.
        if (included.source.contains("include"))
            FailSource(included.name + ": an included source cannot include others");
        includes.push_back(std::move(included));
    }
    // Attached lists have no id of their own, so their markers go by "owner". The three arrays are
    // merged independently, each with its own cursors.
    return {MergeArray(source, baseDir, includes, "assets", "id"),
            MergeArray(source, baseDir, includes, "objects", "id"),
            MergeArray(source, baseDir, includes, "attached", "owner")};
}

// An absent flag means false. Another type, such as 1 or "true", is an error, so a mistyped flag
// does not turn a replacement into a second object.
bool Replaces(const json& object)
{
    const auto flag = object.find("replaces");
    if (flag == object.end())
        return false;
    if (!flag->is_boolean())
        FailSource("object " + NeedMember(object, "id").dump() + ": \"replaces\" must be true or false");
    return flag->get<bool>();
}

// An object flagged "replaces" takes the place of the base's object of the
// same id: the stream keeps the base's order, so the base's stories (and the
// generators they draw from) see the same objects at the same places.
void AddOwnObjects(std::vector<SSourceRecord>& merged, std::vector<SSourceRecord>&& own)
{
    // With base objects 1, 2, 3 and own objects 2 (flagged) and 4, the result is 1, the new 2, 3,
    // 4. Flagged objects are swapped in place and the rest are appended in source order.
    for (SSourceRecord& entry : own)
    {
        if (!Replaces(entry.record))
        {
            merged.push_back(std::move(entry));
            continue;
        }
        // Ids are compared after parsing, so "0x10" replaces an object whose id is written as 16.
        const uint64_t id = ParseId(NeedMember(entry.record, "id"));
        auto base = std::find_if(merged.begin(), merged.end(), [id](const SSourceRecord& record) {
            return ParseId(NeedMember(record.record, "id")) == id;
        });
        if (base == merged.end())
            FailSource("object " + NeedMember(entry.record, "id").dump() +
                       " \"replaces\" an object, but the extended source has none of that id");
        // The flag only steers the merge and is taken out of the record. The whole entry is
        // replaced, including baseDir, with no fields kept from the base object.
        entry.record.erase("replaces");
        *base = std::move(entry);
    }
}

// "extends" names a whole stream source (relative to this one) that this one
// plays with more: its records, merged with its own includes, come first and
// this source's after them, so a story told on the bigger level leaves every
// record of the smaller one where it was.
SMergedSource MergeSource(const json& source, const fs::path& baseDir, int depth)
{
    if (!source.contains("extends"))
    {
        SMergedSource merged = MergeIncludes(source, baseDir);
        // There is no base to replace anything in, and the flag would otherwise pass unnoticed and
        // leave an extra object in the stream.
        for (const SSourceRecord& entry : merged.objects)
            if (Replaces(entry.record))
                FailSource("object " + NeedMember(entry.record, "id").dump() +
                           " \"replaces\" an object, but its source extends none");
        return merged;
    }
    constexpr int kMaxDepth = 8;
    // A source that extends itself, directly or through others, would recurse without end. The
    // first source has depth 0, so eight steps of "extends" are followed and a ninth fails.
    if (depth >= kMaxDepth)
        FailSource("\"extends\" goes deeper than " + std::to_string(kMaxDepth) + " sources (a loop?)");
    if (!source.at("extends").is_string())
        FailSource("\"extends\" must name a stream source");
    const fs::path path = baseDir / source.at("extends").get<std::string>();
    const json base = ParseJson(ReadFile(path));
    if (!base.is_object())
        FailSource(path.filename().string() + ": an extended source must be an object");
    // The base is merged completely first, with its own includes, markers and replacements
    // resolved against its own directory. The own source then works on the finished result, so a
    // chain is settled from the deepest base upwards.
    SMergedSource merged = MergeSource(base, path.parent_path(), depth + 1);
    SMergedSource own = MergeIncludes(source, baseDir);
    // Assets are appended and cannot replace those of the base; reusing an id of the base is
    // reported later as used twice. Attached lists are appended the same way.
    merged.assets.insert(merged.assets.end(), own.assets.begin(), own.assets.end());
    AddOwnObjects(merged.objects, std::move(own.objects));
    merged.attached.insert(merged.attached.end(), own.attached.begin(), own.attached.end());
    return merged;
}

// Checks the merged records and feeds them to one writer: assets, then attached lists, then
// objects. Ids are checked here, after merging, because only then are the records of all sources
// together. The order of assets matters, since a collision mesh can name materials read from an
// earlier asset.
std::vector<uint8_t> StreamFromJson(const json& source, const fs::path& baseDir)
{
    if (!source.is_object())
        FailSource("a stream source must be an object");
    const SMergedSource merged = MergeSource(source, baseDir);
    StreamWriter writer;
    // Lives for the whole asset loop: the materials record fills it and the collision meshes after
    // it read it.
    std::vector<std::string> materialNames;
    std::unordered_set<uint64_t> assetIds;
    for (const SSourceRecord& entry : merged.assets)
    {
        const json& asset = entry.record;
        const std::string type = NeedMember(asset, "type").get<std::string>();
        CheckName(type, "asset type");
        uint64_t id = ParseId(NeedMember(asset, "id"));
        if (id == 0)
            FailSource("asset id 0 ends the asset chunk and cannot be used");
        // The set holds parsed ids, so 16 and "0x10" count as the same one. Objects have a set of
        // their own, so an asset and an object may share a number.
        if (!assetIds.insert(id).second)
            FailSource("asset id " + NeedMember(asset, "id").dump() + " is used twice");
        // Markers go in through a function of their own that gets the writer, not as a payload for
        // AddAsset.
        if (type == Sound::kAudioMarkerTypeName && asset.contains("markers"))
            SoundRecords::AddAudioMarkers(writer, id, MarkersOf(asset));
        else
            writer.AddAsset(id, type, AssetPayload(asset, type, entry.baseDir, materialNames));
    }
    for (const SSourceRecord& entry : merged.attached)
    {
        std::vector<uint64_t> ids;
        for (const json& id : NeedMember(entry.record, "ids"))
            ids.push_back(ParseId(id));
        writer.AddAttachedList(ParseId(NeedMember(entry.record, "owner")), ids);
    }
    std::unordered_set<uint64_t> objectIds; // a reused id would make references ambiguous
    for (const SSourceRecord& entry : merged.objects)
    {
        const json& object = entry.record;
        if (!objectIds.insert(ParseId(NeedMember(object, "id"))).second)
            FailSource("object id " + NeedMember(object, "id").dump() + " is used twice");
        // Names are checked before the object is added, so one that is too long is reported with
        // its text. The class is required, while a missing object name counts as empty.
        CheckName(NeedMember(object, "class").get<std::string>(), "class name");
        CheckName(object.value("name", std::string()), "object name");
        AddObject(writer, object);
    }
    return writer.Build();
}

// A line is an array of two strings, and a shorter one makes at() throw. Conversation names have a
// limit of their own, not the one used for property names.
std::vector<uint8_t> ConversationsFromJson(const json& source)
{
    std::vector<SConversationSource> conversations;
    for (const json& conversation : NeedMember(source, "conversations"))
    {
        SConversationSource built{NeedMember(conversation, "name").get<std::string>(), {}};
        CheckName(built.name, "conversation name", kConversationNameLength);
        for (const json& line : NeedMember(conversation, "lines"))
            built.lines.push_back({line.at(0).get<std::string>(), line.at(1).get<std::string>()});
        conversations.push_back(built);
    }
    return MakeConversationFile(conversations);
}

// Entries can be an object or an array of [key, text] pairs. The JSON library keeps object keys
// sorted, so the first form adds entries in key order, whatever the order in the file; the array
// form keeps the source's order and can repeat a key.
std::vector<uint8_t> TableFromJson(const json& source)
{
    TableWriter writer;
    const json& entries = NeedMember(source, "entries");
    if (entries.is_object())
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            writer.AddUtf8(it.key(), it.value().get<std::string>());
    }
    else
    {
        for (const json& entry : entries)
            writer.AddUtf8(entry.at(0).get<std::string>(), entry.at(1).get<std::string>());
    }
    return writer.Build();
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size is compared first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // Folders are made as they are needed, so a source folder from which nothing is written does
    // not appear on the disc.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One test covers a failed open as well as a failed write, since writing to a stream that did
    // not open leaves it failed.
    if (!out)
        FailSource("cannot write " + path.string());
}

// An absent key gives the fallback. Negative whole numbers pass, but 30.0 is a float to the JSON
// library and is refused.
int ClipValue(const json& object, const char* key, int fallback)
{
    if (!object.contains(key))
        return fallback;
    if (!object.at(key).is_number_integer())
        FailSource(std::string("\"") + key + "\" of a video clip must be a whole number");
    return object.at(key).get<int>();
}

std::vector<uint8_t> ClipFromJson(const json& source)
{
    if (!source.is_object())
        FailSource("a video clip source must be an object");
    SVideoClipDesc desc;
    // Each field is its own fallback, so a key that is left out keeps the default of
    // SVideoClipDesc. Ranges are not checked here; the writer's refusal comes back through error.
    desc.miWidth = ClipValue(source, "width", desc.miWidth);
    desc.miHeight = ClipValue(source, "height", desc.miHeight);
    desc.miFrameCount = ClipValue(source, "frames", desc.miFrameCount);
    desc.miRateNum = ClipValue(source, "rate", desc.miRateNum);
    desc.miRateDen = ClipValue(source, "rateDivisor", desc.miRateDen);
    desc.miKeyInterval = ClipValue(source, "keyInterval", desc.miKeyInterval);
    desc.miSoundRate = ClipValue(source, "soundRate", desc.miSoundRate);
    desc.miSoundChannels = ClipValue(source, "soundChannels", desc.miSoundChannels);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!VideoClipWriter::Write(desc, bytes, error))
        FailSource("video clip: " + error);
    return bytes;
}

// The language folders: English and every code of the source's
// "languages.dat" (codes split by '|').
std::vector<std::string> LanguageFolders(const fs::path& sourceDir)
{
    // "ENG" comes first even if the file does not list it. If "languages.dat" cannot be opened,
    // the text is empty and English is the only folder. The text "ENG|FRE|FRE" gives ENG and FRE:
    // '|' becomes a space, the stream splits at spaces, and a code already in the list is skipped.
    std::vector<std::string> folders{"ENG"};
    std::ifstream in(sourceDir / "languages.dat", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : text)
        if (c == '|' || std::isspace(static_cast<unsigned char>(c)))
            c = ' ';
    std::istringstream codes(text);
    std::string code;
    while (codes >> code)
        if (std::find(folders.begin(), folders.end(), code) == folders.end())
            folders.push_back(code);
    return folders;
}

void BankFromSource(const fs::path& source, BankWriter& writer)
{
    std::string error;
    // PNGs aside, other sources follow the same pattern: the folder of the source goes along so
    // that files it names can be found beside it.
    if (!BankSource::Build(ReadFile(source), source.parent_path().string(), writer, error))
        FailSource(error);
}

std::vector<uint8_t> BankFromJson(const fs::path& source)
{
    BankWriter writer;
    BankFromSource(source, writer);
    return writer.BuildImage();
}

std::vector<uint8_t> AudFromJson(const fs::path& source)
{
    std::vector<uint8_t> file;
    std::string error;
    if (!AudWriter::Build(ReadFile(source), source.parent_path().string(), file, error))
        FailSource(source.filename().string() + ": " + error);
    return file;
}

// A bank source inside a language folder is that language's bank; anywhere
// else it is written into every language folder beside it.
void WriteBank(const fs::path& source, const fs::path& target, const std::vector<std::string>& languages)
{
    // The image is built once and then written to one or more places. "ENG/A.vbk.json" becomes
    // "ENG/A.vbk", while "A.vbk.json" with the languages ENG and FRE becomes "ENG/A.vbk" and
    // "FRE/A.vbk". The folder name must match a language code exactly, including case.
    std::vector<uint8_t> image = BankFromJson(source);
    const fs::path name = fs::path(target.filename()).replace_extension(); // NAME.vbk
    const std::string folder = target.parent_path().filename().string();
    if (std::find(languages.begin(), languages.end(), folder) != languages.end())
    {
        WriteFile(target.parent_path() / name, image);
        return;
    }
    for (const std::string& language : languages)
        WriteFile(target.parent_path() / language / name, image);
}

// Chooses the converter by the end of the source's name. target still has the source's name, so
// dropping its last extension turns "A.tbl.json" into "A.tbl". Clips and .aud.json sources change
// the remaining extension as well, to .mkv and .AUD.
void BuildOne(const fs::path& source, const fs::path& target, const std::vector<std::string>& languages)
{
    const std::string name = source.filename().string();
    fs::path out = target;
    out.replace_extension(); // NAME.cnv, NAME.video, NAME.stream, NAME.tbl
    if (EndsWith(name, std::string(kConversationFileExtension) + ".json"))
        WriteFile(out, ConversationsFromJson(ParseJson(ReadFile(source))));
    else if (EndsWith(name, ".video.json"))
        WriteFile(out.replace_extension(".mkv"), ClipFromJson(ParseJson(ReadFile(source))));
    else if (EndsWith(name, ".stream.json") || EndsWith(name, ".STREAM.json"))
        WriteFile(out, StreamFromJson(ParseJson(ReadFile(source)), source.parent_path()));
    else if (EndsWith(name, ".tbl.json"))
        WriteFile(out, TableFromJson(ParseJson(ReadFile(source))));
    else if (EndsWith(name, std::string(Sound::kBankFileExtension) + ".json"))
        WriteBank(source, target, languages);
    else if (EndsWith(name, ".font.json") || EndsWith(name, ".sheet.json"))
    {
        // The numbers are the lengths of ".font.json" and ".sheet.json", so "menu.font.json" gives
        // the base "menu" and the files "menu.met" and "menu.txd".
        const std::string base = name.substr(0, name.size() - (EndsWith(name, ".font.json") ? 10 : 11));
        const SBuiltBank built = EndsWith(name, ".font.json") ? FontFromJson(ParseJson(ReadFile(source)), base)
                                                              : SpriteSheetFromFile(source, base);
        WriteFile(target.parent_path() / (base + ".met"),
                  std::vector<uint8_t>(built.metrics.begin(), built.metrics.end()));
        WriteFile(target.parent_path() / (base + ".txd"), built.dictionary);
    }
    else if (EndsWith(name, ".aud.json"))
        WriteFile(out.replace_extension(".AUD"), AudFromJson(source));
    else if (!EndsWith(name, ".json") && !EndsWith(name, ".lua") && !EndsWith(name, ".png"))
    {
        // Only files that are not .json, .lua or .png get here. Those three are inputs that other
        // sources refer to by name, so one that matches no converter is passed over without an
        // error and without a copy.
        fs::create_directories(target.parent_path());
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    }
}

} // namespace

// Runs one conversion; the JSON library reports bad sources by throwing, and
// the builder turns that into an error text.
template <typename Convert>
bool runConversion(std::vector<uint8_t>& out, std::string& error, Convert convert)
{
    try
    {
        // If convert throws, the assignment does not happen and out keeps its old content.
        out = convert();
        return true;
    }
    catch (const SSourceError& failure)
    {
        error = failure.message;
    }
    catch (const std::exception& failure)
    {
        error = failure.what();
    }
    return false;
}

bool DiscBuilder::BuildStream(const std::string& jsonText, const std::string& baseDir, std::vector<uint8_t>& out,
                              std::string& error)
{
    // The text is parsed inside the lambda, so a syntax error is caught as well. File names in the
    // source resolve against baseDir.
    return runConversion(out, error, [&] { return StreamFromJson(ParseJson(jsonText), baseDir); });
}

bool DiscBuilder::BuildConversations(const std::string& jsonText, std::vector<uint8_t>& out, std::string& error)
{
    return runConversion(out, error, [&] { return ConversationsFromJson(ParseJson(jsonText)); });
}

bool DiscBuilder::BuildTable(const std::string& jsonText, std::vector<uint8_t>& out, std::string& error)
{
    return runConversion(out, error, [&] { return TableFromJson(ParseJson(jsonText)); });
}

bool DiscBuilder::CheckSceneList(const std::string& text, const std::string& name, std::string& error)
{
    // The list is large for the stack.
    const std::unique_ptr<SceneList> list = std::make_unique<SceneList>();
    // The parsed list is used just for this check and then dropped. The error text is copied into
    // error while the list still exists.
    if (list->Parse(text.data(), text.size(), name.c_str()))
        return true;
    error = list->GetError();
    return false;
}

// Builds the whole disc and stops at the first failure; files written before it stay where they
// are. The languages are read once, before the walk, because bank sources anywhere in the tree
// need them.
bool DiscBuilder::Build(const std::string& sourceDir, const std::string& discDir, std::string& error)
{
    // Declared outside the try block so that the handlers can name the file being converted when
    // the failure came.
    fs::path current;
    try
    {
        fs::create_directories(discDir);
        const std::vector<std::string> languages = LanguageFolders(sourceDir);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sourceDir))
        {
            // Folders are skipped as entries but still walked into. Files whose names start with a
            // dot are left out, which does not apply to files inside a folder with such a name.
            if (!entry.is_regular_file() || entry.path().filename().string().front() == '.')
                continue;
            current = entry.path();
            // The scene list is parsed before it goes on the disc, so a broken one stops the
            // build. The text is already in error then, and the path was passed along as the name
            // for the parser.
            if (current.filename() == kSceneListFile && !CheckSceneList(ReadFile(current), current.string(), error))
                return false;
            // The path relative to sourceDir is kept under discDir, so the disc has the same
            // folders as the sources.
            BuildOne(current, fs::path(discDir) / fs::relative(current, sourceDir), languages);
        }
        return true;
    }
    catch (const SSourceError& failure)
    {
        error = current.string() + ": " + failure.message;
    }
    catch (const std::exception& failure)
    {
        error = current.string() + ": " + failure.what();
    }
    return false;
}

} // namespace Tools
} // namespace Qorv
