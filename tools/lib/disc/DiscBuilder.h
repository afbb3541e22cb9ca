#pragma once
// Turns the readable sources of a data directory into a disc directory.
//
// Under the source directory, "NAME.stream.json" becomes "NAME.stream",
// "NAME.tbl.json" becomes "NAME.tbl" and "NAME.video.json" becomes "NAME.mkv"
// at the same relative path. A sound bank source "NAME.vbk.json" (see
// BankSource) becomes "NAME.vbk" in every language folder beside it (English
// and the codes of the source's "languages.dat"), or in its own folder when
// that is a language folder. A streamed audio source "NAME.aud.json" (see
// AudWriter) becomes "NAME.AUD". A font source "NAME.font.json" and a
// sprite-sheet source "NAME.sheet.json" (see BankBuilder) become the
// metrics text "NAME.met" and the texture dictionary "NAME.txd". Other ".json"
// files and ".lua" files are source material (scripts are pulled into streams
// by name) and are not copied; every other file is copied as it stands. The
// scene list "scenes.ini" is checked as it is copied (see SceneList): a broken
// list fails the build.
//
// Stream source:
//   { "assets":   [ { "id": 7, "type": "TEXT", "text": "..." }, ... ],
//     "attached": [ { "owner": 1, "ids": [2, 3] } ],
//     "objects":  [ { "id": 1, "class": "CStringTable", "name": "Tables",
//                     "lists": [ { "name": "CStringTable",
//                                  "properties": [ { "name": "Table Name", "type": "string",
//                                                    "value": "Global" } ] } ] } ] }
// Ids are numbers or "0x..." strings; floats are numbers or "nan", "inf" or
// "-inf". Asset payloads by type: TEXT "text";
// LUA "source" or "file" (relative to the source file); TEXTUREREF "name";
// TEXTUREDICT "textures" [names]; ANIM "events" [{time, value, name}] and
// "blob"; CUTSCENEDATA "name", "keyframeTrack", "strings", "events"
// [{string, number, time}]; COLLISIONMATERIALS "names" and COLLISIONMESH
// "objects" (see CollisionWriter; meshes may name the materials of an earlier
// COLLISIONMATERIALS asset); SOUNDBANK "name" and "bank" (a bank source,
// relative to the source file, whose index table it carries; "flag"
// optional); SOUNDREF "sample"; AUDIOMARKERDATA "markers" [[up, down,
// position], ...] (the size word counts them); any type
// "blob" (hex, written length-prefixed) or "raw" (hex, written as it is);
// TEXTUREDICT and TEXT "spriteSheet" (a sprite-sheet source relative to the
// source file, of any name): its pages, or its metrics text.
// Property types: float, int, bool, enum, vector [x,y,z], matrix [[x,y,z] x 4],
// string, texture, color [r,g,b,a], asset, instance.
//
// A stream source may merge others in: "include": ["World.include.json"]
// (relative to it; an included file is a stream source without includes of
// its own, and its file references resolve beside it). Its assets, objects and
// attached lists go ahead of the source's own, unless markers in those arrays
// place them: { "include": "World.include.json", "through": ID } places the
// included records up to the one with that id (owner for attached lists),
// following on from the previous marker; a marker without "through" places the
// rest. Markers must place all of an array or none of it. An id used twice
// across the merged records is an error.
//
// Video clip source "NAME.video.json" becomes the movie "NAME.mkv" (see
// VideoClipWriter): { "width": 32, "height": 32, "frames": 8, "rate": 30,
// "rateDivisor": 1, "keyInterval": 12, "soundRate": 0, "soundChannels": 1 },
// every key optional; a sound rate above 0 gives the clip a sound track.
//
// Table source: { "entries": { "TAG": "text", ... } } or
// { "entries": [ ["TAG", "text"], ... ] } (UTF-8, basic plane only).
//
// Conversation source "NAME.cnv.json" becomes the conversation file "NAME.cnv":
// { "conversations": [ { "name": "Intro", "lines": [ ["SPEAKER_TAG", "LINE_TAG"], ... ] } ] }
// (names at most 31 characters).
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

class DiscBuilder
{
public:
    // Builds the whole disc; false with a message naming the file on the
    // first failure.
    static bool Build(const std::string& sourceDir, const std::string& discDir, std::string& error);

    static constexpr const char* kSceneListFile = "scenes.ini";
    // False with "file:line: reason" when the text is not a valid scene list.
    static bool CheckSceneList(const std::string& text, const std::string& name, std::string& error);

    // baseDir resolves "file" references of LUA assets.
    static bool BuildStream(const std::string& jsonText, const std::string& baseDir, std::vector<uint8_t>& out,
                            std::string& error);
    static bool BuildConversations(const std::string& jsonText, std::vector<uint8_t>& out, std::string& error);
    static bool BuildTable(const std::string& jsonText, std::vector<uint8_t>& out, std::string& error);
};

} // namespace Tools
} // namespace Qorv
