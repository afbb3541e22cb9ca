// "NAME.shell.json" sources: compiled with their dictionary of
// "SHELL_<bank>_<id>" rasters, read back by the engine; bad sources fail with
// a reason.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/shell/Chunk.h"
#include "platform/gx/PngFile.h"
#include "tools/lib/shell/ShellDataWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Qorv::Tools::ShellData;

// Gives each test a folder named after the process id, holding logo.png, a 4x2 opaque white image.
// The sources name it by a relative path, which FromJson resolves against the mRoot it is passed.
struct ShellSourceTest : testing::Test
{
    fs::path mRoot = fs::temp_directory_path() / ("qorv-shell-source-" + std::to_string(::getpid()));
    void SetUp() override
    {
        fs::create_directories(mRoot);
        const std::vector<uint8_t> rgba(4 * 2 * 4, 255);
        // A fatal failure here makes gtest skip the test body, while TearDown still removes the
        // folder.
        ASSERT_TRUE(Qorv::Platform::WritePng((mRoot / "logo.png").c_str(), rgba.data(), 4, 2));
    }
    void TearDown() override { fs::remove_all(mRoot); }
};

// Both images use the same PNG but only image 4 states a size, so one source covers the size read
// from the file and the size given. The colour has three components and no alpha, which leaves the
// default to be checked.
const char* const kSource = R"({
  "bank": "Menu", "canvas": [320, 240],
  "images": [{"id": 3, "png": "logo.png"}, {"id": 4, "png": "logo.png", "width": 40, "height": 20}],
  "frameArrays": [{"id": 0, "frames": [
    {"objects": [{"image": 3, "pos": [10, 20], "scale": [2, 3], "color": [1, 2, 3], "priority": 5, "subLayer": 6},
                 {"text": "TITLE", "align": 2, "lineHeight": 20, "wrap": 100}],
     "commands": [["lua", "shown"]]}]}],
  "pages": [{"name": "Main", "frame": 1, "enter": [1, 1], "events": {"ACCEPT": [["gotopage", "Main"]]}}]
})";

TEST_F(ShellSourceTest, ASourceCompilesToAChunkWithItsRasters)
{
    SChunk chunk;
    std::string error;
    ASSERT_TRUE(FromJson(kSource, mRoot.string(), chunk, error)) << error;
    EXPECT_EQ(4u, chunk.images[0].width) << "the PNG's size unless given";
    EXPECT_EQ(20u, chunk.images[1].height);
    const SObject& image = chunk.frameArrays[0].frames[0].objects[0];
    EXPECT_FLOAT_EQ(3.0f, image.drawInfo.mfScaleY);
    EXPECT_EQ(255, image.drawInfo.muAlpha) << "alpha defaults to opaque";
    EXPECT_EQ(6, image.drawInfo.muSubLayer);

    std::vector<uint8_t> payload;
    ASSERT_TRUE(Write(chunk, payload, error)) << error;
    Qorv::MemSerialData stream;
    stream.Open(payload.data(), static_cast<unsigned>(payload.size()), nullptr);
    Qorv::Shell::Chunk read;
    ASSERT_EQ(1, read.Read(stream));
    // Ending exactly at the payload's end shows that the writer and the engine's reader agree on
    // the length of all that was written, not just on the fields checked below.
    EXPECT_EQ(payload.size(), stream.GetPosition());
    EXPECT_EQ(320u, read.GetCanvasWidth());
    const Qorv::Shell::ImageBankEntry* entry = read.GetImageBank().Find(3);
    ASSERT_NE(nullptr, entry);
    ASSERT_NE(nullptr, entry->mpTexture) << "the raster SHELL_Menu_3 is in the chunk's dictionary";
    EXPECT_STREQ("SHELL_Menu_3", entry->mpTexture->GetRaster()->GetName());
    Qorv::Shell::Page* page = read.GetPageBank().Find("Main");
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(1, page->GetEnterAnimation().GetStartFrame());
    EXPECT_NE(nullptr, page->GetCommandBank().Find("ACCEPT"));
    // The source spells the text TITLE, so the lookup must succeed despite the difference in case.
    EXPECT_NE(nullptr, page->FindObject("title")) << "a text is found by its tag";
}

TEST_F(ShellSourceTest, BadSourcesFailWithAReason)
{
    // Each pair is a source and a piece of the error it has to cause: no bank, an absent PNG, a
    // page name of 33 characters, an object with neither image nor text, and JSON that breaks off.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"canvas": [1, 1], "frameArrays": [], "pages": []})", "\"bank\""},
        {R"({"bank": "M", "canvas": [1, 1], "images": [{"id": 1, "png": "none.png"}], "frameArrays": [], "pages": []})",
         "none.png"},
        {R"({"bank": "M", "canvas": [1, 1], "frameArrays": [], "pages": [{"name": "abcdefghijklmnopqrstuvwxyz0123456", "frame": 1}]})",
         "31 characters"},
        {R"({"bank": "M", "canvas": [1, 1], "frameArrays": [{"id": 0, "frames": [{"objects": [{"pos": [0, 0]}]}]}], "pages": []})",
         "an object is"},
        {"{", "shell source"},
    };
    for (const auto& [text, reason] : cases)
    {
        // A fresh error string per case, so that an earlier message can't satisfy the search
        // below.
        SChunk chunk;
        std::string error;
        EXPECT_FALSE(FromJson(text, mRoot.string(), chunk, error)) << text;
        EXPECT_NE(std::string::npos, error.find(reason)) << error;
    }
}

} // namespace
