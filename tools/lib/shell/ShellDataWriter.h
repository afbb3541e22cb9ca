#pragma once
// Writes "SHELLDATA" payloads: the texture dictionary of the menu's images,
// the canvas, the image bank, the frame arrays and the pages, through the
// engine's own record writers where it has them. Sources are either built in
// code (tests, fuzz seeds) or read from a "NAME.shell.json" source whose
// images are PNG files.
#include "engine/shell/ShellData.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Qorv {
namespace Tools {
namespace ShellData {

using SVariables = std::vector<std::pair<std::string, std::string>>; // written in this order

struct SCommand
{
    std::string name;
    std::vector<std::string> args;
};

struct SEvent
{
    std::string name;
    std::vector<SCommand> commands;
};

struct SObject
{
    uint8_t type = Shell::ObjectData::kTypeImage;
    uint16_t frameArrayId = 0; // sequences: the frame array they play
    uint32_t objectId = 0;
    Shell::DrawInfo drawInfo;
    // image
    uint16_t imageId = 0;
    uint16_t imageFlags = 0;
    // text (an empty tag is written as no tag)
    std::string tag;
    uint8_t alignment = 0;
    uint16_t lineHeight = 12;
    uint16_t wrapWidth = 0;
    // sequence
    SVariables instanceVariables;
    std::string name;
    bool hasCommands = false;
    std::vector<SEvent> events; // in file order

    static SObject Image(uint16_t id, float x, float y, uint32_t objectId = 0);
    static SObject Text(const std::string& tag, float x, float y, uint8_t alignment = 0);
    static SObject Sequence(uint16_t frameArrayId, const std::string& name, float x, float y, uint32_t objectId = 0);
};

struct SFrame
{
    bool hasVariables = false;
    SVariables variables;
    std::vector<SObject> objects;
    std::vector<SCommand> commands;
};

struct SFrameArray
{
    uint16_t id = 0;
    std::vector<SFrame> frames;
};

struct SImage
{
    uint16_t id = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct SPage
{
    uint16_t frame = 1;
    std::string name;
    std::vector<SEvent> events; // in file order
    int32_t enter[2] = {0, 0};
    int32_t exit[2] = {0, 0};
};

struct SChunk
{
    std::vector<uint8_t> dictionary; // a texture dictionary file; empty: one without rasters
    uint32_t canvasWidth = 640;
    uint32_t canvasHeight = 480;
    std::string bankName;
    std::vector<SImage> images;
    std::vector<SFrameArray> frameArrays; // in file order: a sequence plays an earlier one
    std::vector<SPage> pages;
};

// The payload; false (with the reason) when an engine writer fails.
bool Write(const SChunk& chunk, std::vector<uint8_t>& out, std::string& error);
// Single records, for tests and seeds.
std::vector<uint8_t> WriteFrame(const SFrame& frame);
std::vector<uint8_t> WriteCommandBank(const std::vector<SEvent>& events);

// A "NAME.shell.json" source, PNGs relative to baseDir: the chunk with its
// dictionary of "SHELL_<bank>_<id>" rasters.
bool FromJson(const std::string& jsonText, const std::string& baseDir, SChunk& out, std::string& error);

} // namespace ShellData
} // namespace Tools
} // namespace Qorv
