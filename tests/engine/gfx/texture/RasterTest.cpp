/*
 * Checks how texture pixels are laid out in memory, loaded from dictionary files, found by name
 * and bound to the graphics hardware. Dictionary bytes are built in memory with a
 * TextureDictionaryWriter, wrapped in a ByteStream and read by RasterDictionaryFile into the
 * RasterManager singleton, where the tests look rasters up and inspect their levels, palettes and
 * reference counts. That singleton is shared state, so the fixture destroys it after each test.
 * Dictionaries, textures, texture states and loading lists hold references of their own, and the
 * expected counts tell who still has one.
 */
#include "engine/gfx/texture/Raster.h"
#include "engine/core/memory/StandardRegion.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/texture/ColorMap.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/GxTexture.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestMemory.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"
#include "tools/lib/io/DiscBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Qorv;
using Qorv::Tools::SRasterImage;
using Qorv::Tools::TextureDictionaryWriter;
using QorvTest::ByteStream;

namespace {

// The picture is square and has the value 200 in all four channels of each texel; the tests look
// at its layout and not at its colours. The default 8 x 8 gives 256 bytes of source pixels,
// whatever format the writer then converts them to.
SRasterImage Image(const std::string& name, uint32_t format, uint32_t size = 8, uint32_t levels = 1)
{
    SRasterImage image;
    image.name = name;
    image.width = image.height = size;
    image.format = format;
    image.levels = levels;
    image.rgba.assign(size * size * 4, 200);
    return image;
}

// Tests may leave dictionaries loaded, since the teardown drops the manager that holds them.
// References a test takes itself, through Create or AddRef, need their own RemoveRef.
struct RasterTest : testing::Test
{
    // gtest also runs this after a failed ASSERT has left the test body early, so dictionaries do
    // not carry over into the next test.
    void TearDown() override { RasterManager::DestroyInstance(); }

    // Returns the dictionary's handle, or 0 when the read fails. The stream lives only for this
    // call, so what a test examines afterwards is what the manager holds.
    uint32_t Load(const TextureDictionaryWriter& writer, Status* status = nullptr)
    {
        ByteStream stream(writer.Bytes());
        return RasterDictionaryFile::Read(stream.Get(), status);
    }
    RasterManager* Manager() { return RasterManager::GetInstance(); }
};

// The results of Allocate are checked twice: against the fixed numbers in the table, and against
// TextureDictionaryWriter::Levels. If the engine and the writer disagreed on the layout, the lower
// levels of a written file would be looked for at the wrong offsets.
TEST_F(RasterTest, StorageFollowsTheLevelCapTilesAndThirtyTwoByteLevels)
{
    // The total is the sum of the levels, each rounded up to whole tiles. For 64 x 64 compressed
    // that is 2048 + 512 + 128 + 32 = 2720. For 256 x 16 at two bytes a texel, the levels 256 x
    // 16, 128 x 8, 64 x 4 and 32 x 2 take 8192 + 2048 + 512 + 256 = 11008; the last fills eight 4
    // x 4 tiles of 32 bytes, half of each unused. The next level would have a side of 1, so the
    // chain ends there.
    const struct
    {
        uint32_t width, height, levels, format;
        uint32_t levelCount, total;
    } cases[] = {
        {64, 64, 7, ColorFormat::kCompressed, 4, 2720}, // block compression stops at 8 x 8
        {16, 16, 3, ColorFormat::kPalette4, 3, 192},    // a 4 x 4 level still takes a whole tile
        {256, 16, 8, ColorFormat::kR5G6B5, 4, 11008},   // the shorter side caps the chain
        {8, 8, 1, ColorFormat::kR8G8B8A8, 1, 256},      // 32-bit tiles are 64 bytes
        {4, 4, 3, ColorFormat::kI8, 2, 64},             // 4 x 2 in one 8 x 4 tile
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        Raster* raster = Raster::Create();
        ASSERT_TRUE(raster->Allocate(c.width, c.height, c.levels, static_cast<ColorFormat::Format>(c.format), 0x18,
                                     Raster::kPoolDefault));
        EXPECT_EQ(c.levelCount, raster->GetLevelCount());
        EXPECT_EQ(c.total, raster->GetTotalSize());
        EXPECT_EQ(Raster::kFlagOwnsPixels, raster->GetFlags()); // the caller's 0x08 and 0x10 are not kept
        // With the base on a 32-byte boundary and level sizes that are multiples of 32, the lower
        // levels start on such a boundary too.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(raster->GetPixels(0)) % 32);
        uint32_t written = 0;
        const auto table = TextureDictionaryWriter::Levels(c.width, c.height, c.levels, c.format, &written);
        EXPECT_EQ(c.total, written);
        // Fatal, because the loop below indexes the table up to this count.
        ASSERT_EQ(c.levelCount, table.size());
        for (uint32_t i = 0; i < c.levelCount; ++i)
        {
            EXPECT_EQ(table[i].width, raster->GetWidth(i));
            EXPECT_EQ(table[i].height, raster->GetHeight(i));
            EXPECT_EQ(raster->GetPixels(0) + table[i].offset, raster->GetPixels(i));
        }
        raster->RemoveRef();
    }
}

TEST_F(RasterTest, ARasterWithASideOfOnePixelHasNoLevelAndIsRefused)
{
    // Levels with a side of 1 are not stored, so a 64 x 1 raster has not even a first level. After
    // the refusal it remains a usable object with no levels and null pixels, and the caller still
    // has to release it.
    Raster* raster = Raster::Create();
    EXPECT_FALSE(raster->Allocate(64, 1, 4, ColorFormat::kR8G8B8A8, 0, Raster::kPoolDefault));
    EXPECT_EQ(0u, raster->GetLevelCount());
    EXPECT_EQ(nullptr, raster->GetPixels(0));
    raster->RemoveRef();
}

// A frame-buffer raster's pixels belong to the display; its level table is its own.
TEST_F(RasterTest, AFrameBufferRasterGivesBackItsLevelTable)
{
    // Summing the three regions shows a leftover allocation whichever of them served it.
    auto used = [] {
        uint64_t bytes = 0;
        for (ETestRegion region : {kTestRegionMem2, kTestRegionMem1, kTestRegionScratch})
            bytes += static_cast<Memory::StandardRegion*>(GetTestRegion(region))->GetUsedBytes();
        return bytes;
    };
    const uint64_t before = used();
    for (bool depth : {false, true})
    {
        Raster* raster = Raster::Create();
        ASSERT_NE(nullptr, raster);
        if (depth)
            raster->SetupAsZBuffer(640, 480);
        else
            raster->SetupAsFramebuffer(nullptr, 640, 480);
        EXPECT_EQ(480u, raster->GetHeight(0));
        raster->RemoveRef();
        EXPECT_EQ(before, used()) << (depth ? "depth" : "colour");
    }
}

TEST_F(RasterTest, TexelOffsetsFollowTheTiles)
{
    Raster* raster = Raster::Create();
    ASSERT_TRUE(raster->Allocate(16, 16, 1, ColorFormat::kR8G8B8A8, 0, Raster::kPoolDefault));
    uint32_t offset = 0, even = 0;
    // In this format a 4 x 4 tile takes 64 bytes, and a step to the next texel adds 2. Texel x = 5
    // is texel 1 of tile 1, so the offset is 64 + 2 = 66.
    raster->GetOffset(0, 5, 0, offset, even);
    EXPECT_EQ(66u, offset); // second tile of the first row, second texel
    ASSERT_TRUE(raster->Allocate(16, 16, 1, ColorFormat::kPalette4, 0, Raster::kPoolDefault));
    // Tiles of this format hold 8 x 8 texels in 32 bytes, and this raster has two tiles to a row.
    // Texel (10, 9) lies in tile 1 + 1 * 2 = 3, which starts at 96; row 1 adds 4 bytes and texel 2
    // adds 1, giving 101. Two texels share that byte, so the second result is needed to tell them
    // apart: it is 1 for the even x of 10.
    raster->GetOffset(0, 10, 9, offset, even);
    EXPECT_EQ(32u * 3 + 4 + 1, offset); // tile (1, 1), row 1 of the tile, texel 2
    EXPECT_EQ(1u, even);
    raster->RemoveRef();
}

TEST_F(RasterTest, TheCompanionNameHashesTheName)
{
    char name[Raster::kNameSize];
    // The number is what multiplying by 33 and adding each character gives from a start of 5381:
    // 177670 after a, 5863208 after b and 193485963 after c. Writer and engine have to produce the
    // same text, or a companion in a file would not be found.
    Raster::GenerateI8HashName(name, "abc");
    EXPECT_STREQ("I8_193485963", name);
}

TEST_F(RasterTest, FindRasterIgnoresCaseAndThirtyFirstCharactersAndPrefersTheHighestSlot)
{
    // Both dictionaries hold the same name in different case, so the lookup has two matches and
    // the slot decides between them.
    TextureDictionaryWriter first, second;
    ASSERT_TRUE(first.AddRaster(Image("Rock", ColorFormat::kR5G6B5)));
    ASSERT_TRUE(first.AddRaster(Image("a234567890123456789012345678901", ColorFormat::kR5G6B5)));
    ASSERT_TRUE(second.AddRaster(Image("ROCK", ColorFormat::kR5G6B5)));
    const uint32_t low = Load(first), high = Load(second);
    ASSERT_NE(0u, low);
    ASSERT_NE(0u, high);
    Status status;
    Raster* rock = Manager()->FindRaster("rock", &status);
    ASSERT_NE(nullptr, rock);
    EXPECT_TRUE(status.Succeeded());
    EXPECT_STREQ("ROCK", rock->GetName());
    // The stored name has 31 characters. The request agrees with it in those 31 apart from case,
    // and what follows is not compared.
    EXPECT_NE(nullptr, Manager()->FindRaster("A234567890123456789012345678901_ignored", nullptr));
    // The successful lookup above left a success in the status, so the miss has to overwrite it.
    EXPECT_EQ(nullptr, Manager()->FindRaster("stone", &status));
    EXPECT_EQ(Status(Status::kFailure, RasterManager::kDetailNotFound).Detail(), status.Detail());
    EXPECT_FALSE(status.Succeeded());
}

// A raster belongs to one dictionary at a time, and a refused add must change neither counts nor
// references. The second half follows a handle through its life: a new dictionary has one
// reference, AddRef makes it two, and the RemoveRef that takes the last one empties the dictionary
// and ends the handle.
TEST_F(RasterTest, AddRasterAndRemoveRefReportTheirFailures)
{
    RasterManager* manager = Manager();
    const uint32_t a = manager->AllocateDictionary(nullptr), b = manager->AllocateDictionary(nullptr);
    Raster* first = Raster::Create();
    Raster* second = Raster::Create();
    first->SetName("first");
    second->SetName("second");
    Status status;
    manager->AddRaster(a, first, &status);
    EXPECT_TRUE(status.Succeeded());
    // The sole raster of a dictionary has no neighbour, but is in it all the same.
    manager->AddRaster(b, first, &status);
    EXPECT_EQ(RasterManager::kDetailLinked, status.Detail());
    // The next call overwrites this status; the count of 2 below is what shows that the add
    // worked.
    manager->AddRaster(a, second, &status);
    manager->AddRaster(b, second, &status);
    EXPECT_FALSE(status.Succeeded());
    EXPECT_EQ(RasterManager::kDetailLinked, status.Detail());
    EXPECT_EQ(2u, manager->GetRasterCount(a));
    EXPECT_EQ(0u, manager->GetRasterCount(b));
    // One reference is the test's and one is held by dictionary a. The refused add to b took none.
    EXPECT_EQ(2, second->GetRefCount());
    manager->AddRaster(0, second, &status);
    EXPECT_EQ(RasterManager::kDetailBadHandle, status.Detail());

    manager->AddRef(a);
    manager->RemoveRef(a, &status);
    EXPECT_TRUE(status.Succeeded());
    EXPECT_EQ(2u, manager->GetRasterCount(a));
    manager->RemoveRef(a, &status);
    EXPECT_TRUE(status.Succeeded());
    EXPECT_EQ(0u, manager->GetRasterCount(a));
    EXPECT_EQ(1, first->GetRefCount()); // the dictionary's reference is gone; ours stays
    // The handle is stale now. RemoveRef and FreeDictionary both refuse it but report different
    // details, so a caller that tests the detail has to know which of them it called.
    manager->RemoveRef(a, &status);
    EXPECT_EQ(Status(Status::kFailure, RasterManager::kDetailNotFound).Detail(), status.Detail());
    EXPECT_FALSE(status.Succeeded());
    manager->FreeDictionary(a, &status);
    EXPECT_EQ(RasterManager::kDetailBadHandle, status.Detail());
    first->RemoveRef();
    second->RemoveRef();
}

// The companion is looked up by its hashed name while the raster is being read, and is not picked
// up later. So the order matters: glass is read before its companion and stays without one, while
// door follows its companion in the same file and gets it.
TEST_F(RasterTest, AFormat28RasterLoadedBeforeItsCompanionKeepsNoCompanion)
{
    const std::string companion = TextureDictionaryWriter::I8HashName("glass");
    TextureDictionaryWriter early, late;
    ASSERT_TRUE(early.AddRaster(Image("glass", ColorFormat::kR5G6B5SeparateAlpha)));
    ASSERT_TRUE(late.AddRaster(Image(companion, ColorFormat::kA8)));
    ASSERT_TRUE(late.AddRaster(Image("window", ColorFormat::kR5G6B5SeparateAlpha)));
    ASSERT_NE(0u, Load(early));
    ASSERT_NE(0u, Load(late));
    Raster* alpha = Manager()->FindRaster(companion.c_str(), nullptr);
    EXPECT_EQ(nullptr, Manager()->FindRaster("glass", nullptr)->GetI8Companion());
    EXPECT_EQ(nullptr, Manager()->FindRaster("window", nullptr)->GetI8Companion()); // another name's hash
    TextureDictionaryWriter named;
    ASSERT_TRUE(named.AddRaster(Image(TextureDictionaryWriter::I8HashName("door"), ColorFormat::kA8)));
    ASSERT_TRUE(named.AddRaster(Image("door", ColorFormat::kR5G6B5SeparateAlpha)));
    ASSERT_NE(0u, Load(named));
    EXPECT_NE(nullptr, Manager()->FindRaster("door", nullptr)->GetI8Companion());
    // Confirms that the companion of glass did load, so the missing link comes from the order and
    // not from an absent raster.
    EXPECT_NE(nullptr, alpha);
}

TEST_F(RasterTest, DictionaryFilesLoadEmptyOrWithTheirNamedPalettes)
{
    TextureDictionaryWriter empty;
    Status status;
    const uint32_t handle = Load(empty, &status);
    EXPECT_NE(0u, handle);
    EXPECT_TRUE(status.Succeeded());
    EXPECT_EQ(0u, Manager()->GetRasterCount(handle));

    TextureDictionaryWriter palettes;
    // Entries take two bytes here: 16 of them need 32 bytes, and the two of the third palette need
    // 4.
    palettes.AddRawPalette(16, ColorFormat::kA8I8, std::vector<uint8_t>(32, 1));
    palettes.AddRawPalette(0, ColorFormat::kA8I8, std::vector<uint8_t>(1, 0)); // no entries still carries a byte
    palettes.AddRawPalette(2, ColorFormat::kRGB5A3, {0x80, 0x1F, 0xFC, 0x00});
    // The last argument is the palette's position in the file counted from 1, with 0 for none. So
    // 3 selects the two-entry palette, and the plain raster gets no color map although the file
    // has three palettes.
    palettes.AddRawRaster("indexed", 8, 8, 1, ColorFormat::kPalette4, 0, std::vector<uint8_t>(32, 0x01), 3);
    palettes.AddRawRaster("plain", 8, 8, 1, ColorFormat::kPalette4, 0, std::vector<uint8_t>(32, 0), 0);
    ASSERT_NE(0u, Load(palettes, &status));
    ColorMap* third = Manager()->FindRaster("indexed", nullptr)->GetColorMap();
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(2u, third->GetNumEntries());
    EXPECT_EQ(ColorFormat::kRGB5A3, third->GetFormat());
    // Byte 2 is the first byte of the second entry, so this shows that the bytes keep their file
    // order.
    EXPECT_EQ(0xFC, third->GetEntries()[2]);
    EXPECT_EQ(1, third->GetRefCount()); // the file's list let go; only the raster keeps it
    EXPECT_EQ(nullptr, Manager()->FindRaster("plain", nullptr)->GetColorMap());
    // Rasters name their palettes by position in the loading list, so it has to be empty again
    // before another file is read.
    EXPECT_EQ(0u, ColorMap::LoadingManager.GetCount());
}

TEST_F(RasterTest, WithEverySlotInUseNothingIsRead)
{
    RasterManager* manager = Manager();
    for (uint32_t i = 0; i < manager->GetSlotCount(); ++i)
        ASSERT_NE(0u, manager->AllocateDictionary(nullptr));
    TextureDictionaryWriter writer;
    ByteStream stream(writer.Bytes());
    // Starts as a success with a nonzero detail, so that both fields are seen to be overwritten.
    Status status(Status::kSuccess, 7);
    EXPECT_EQ(0u, RasterDictionaryFile::Read(stream.Get(), &status));
    EXPECT_EQ(Status::kFailure, status.Code());
    EXPECT_EQ(0u, status.Detail());
    // The slot is claimed before the header is read, so the refusal consumes nothing from the
    // stream.
    EXPECT_EQ(0u, stream.Position());
}

// A header or record that fails releases the dictionary: the asset fails.
TEST_F(RasterTest, DamagedDictionariesAreReleasedAndReportTheirFailure)
{
    const std::vector<uint8_t> pixels(32, 0);
    struct SCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t detail;
    };
    std::vector<SCase> cases;
    // Each case gets a fresh writer. The detail of 0 stands for failures that are reported without
    // a detail of their own.
    auto with = [&](const char* what, auto build, uint32_t detail = 0) {
        TextureDictionaryWriter writer;
        build(writer);
        cases.push_back({what, writer.Bytes(), detail});
    };
    {
        TextureDictionaryWriter writer;
        cases.push_back({"version 0, 2", writer.Bytes(0, 2), RasterDictionaryFile::kDetailWrongVersion});
        std::vector<uint8_t> wrongType = writer.Bytes();
        wrongType[4] = 'X';
        cases.push_back({"type", wrongType, RasterDictionaryFile::kDetailWrongType});
        // These 20 bytes carry the wrong type as well, yet the short header is what gets reported:
        // the length is checked first.
        cases.push_back({"short header", std::vector<uint8_t>(wrongType.begin(), wrongType.begin() + 20),
                         RasterDictionaryFile::kDetailShortHeader});
    }
    // The raw calls take their values as given, which lets a case hold what a proper file would
    // not. The pixel data is complete here, 64 bytes for 8 x 8 at one byte each, so the palette
    // position is the one thing out of place.
    with("palette 2 of 1", [&](TextureDictionaryWriter& w) {
        w.AddRawPalette(1, ColorFormat::kR5G6B5, {0, 0});
        w.AddRawRaster("a", 8, 8, 1, ColorFormat::kPalette8, 0, std::vector<uint8_t>(64, 0), 2);
    });
    with("format without a sampler", [&](TextureDictionaryWriter& w) {
        w.AddRawRaster("a", 8, 8, 1, ColorFormat::kPalette32, 0, std::vector<uint8_t>(256, 0), 0);
    });
    with("format 30", [&](TextureDictionaryWriter& w) { w.AddRawRaster("a", 8, 8, 1, 30, 0, pixels, 0); });
    with("a side of 1",
         [&](TextureDictionaryWriter& w) { w.AddRawRaster("a", 64, 1, 1, ColorFormat::kR5G6B5, 0, pixels, 0); });
    // 0x40000 is 2^18, so this picture has 2^36 texels and would need 2^37 bytes. In 32 bits that
    // product wraps to 0, so a size computed that way would look small instead of huge.
    with("absurd size", [&](TextureDictionaryWriter& w) {
        w.AddRawRaster("a", 0x40000, 0x40000, 1, ColorFormat::kR5G6B5, 0, pixels, 0);
    });
    with("palette format 40", [&](TextureDictionaryWriter& w) { w.AddRawPalette(1, 40, {0, 0}); });
    {
        // Raster a is complete and comes before the one that fails. The lookup of a at the end
        // therefore shows that a released dictionary also gives up the rasters it had already
        // taken in.
        TextureDictionaryWriter writer;
        ASSERT_TRUE(writer.AddRaster(Image("a", ColorFormat::kR5G6B5)));
        ASSERT_TRUE(writer.AddRaster(Image("b", ColorFormat::kR5G6B5)));
        std::vector<uint8_t> bytes = writer.Bytes();
        bytes.resize(bytes.size() - 3); // the last raster's palette index is cut short
        cases.push_back({"short raster", bytes, SerialData::kDetailReadFailed});
    }
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ByteStream stream(c.bytes);
        Status status(Status::kSuccess, 0);
        EXPECT_EQ(0u, RasterDictionaryFile::Read(stream.Get(), &status));
        EXPECT_EQ(Status::kFailure, status.Code());
        EXPECT_EQ(c.detail, status.Detail());
        EXPECT_EQ(0u, Manager()->GetDictionaryCount());
        EXPECT_EQ(nullptr, Manager()->FindRaster("a", nullptr));
    }
}

TEST_F(RasterTest, TexturesResolveTheirRasterAndKeepTheirSettingsWithoutOne)
{
    TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRaster(Image("grass", ColorFormat::kR5G6B5)));
    const uint32_t handle = Load(writer);
    // Builds an 80-byte texture record: two name fields of 32 bytes, then four 32-bit values. The
    // first value becomes the minification filter and the third the wrap mode in S, as the state
    // checks below show. snprintf limits a name to 31 characters and ends it with a zero.
    auto record = [](const char* name, const char* raster, uint32_t wrapS) {
        Tools::DiscBytes out;
        char field[32] = {};
        std::snprintf(field, sizeof(field), "%s", name);
        out.PutBytes(field, 32);
        std::snprintf(field, sizeof(field), "%s", raster);
        out.PutBytes(field, 32);
        for (uint32_t v : {5u, 1u, wrapS, 0u})
            out.PutU32(v);
        return out.Bytes();
    };
    Texture* found = Texture::Create();
    ByteStream first(record("ground", "GRASS", 1));
    ASSERT_TRUE(found->Read(&first.Get(), nullptr));
    Raster* grass = Manager()->FindRaster("grass", nullptr);
    EXPECT_EQ(grass, found->GetRaster());
    EXPECT_EQ(3, grass->GetRefCount()); // the dictionary's, the texture's and its state's
    EXPECT_EQ(1u, found->GetState().muWrapS);
    EXPECT_EQ(5u, found->GetState().muMinFilter);

    Texture* missing = Texture::Create();
    ByteStream second(record("sky", "clouds", 0));
    // The read succeeds although no raster named clouds is loaded; a name that is not found does
    // not make the record bad.
    ASSERT_TRUE(missing->Read(&second.Get(), nullptr));
    EXPECT_EQ(nullptr, missing->GetRaster());
    EXPECT_EQ(5u, missing->GetState().muMinFilter);
    EXPECT_TRUE(missing->GetState().mbModified);

    Texture* damaged = Texture::Create();
    // The raster name is a good one here, and it is the wrap mode of 2 that makes the read fail.
    ByteStream third(record("bad", "grass", 2));
    Status status(Status::kSuccess, 0);
    EXPECT_FALSE(damaged->Read(&third.Get(), &status));
    EXPECT_FALSE(status.Succeeded());

    // Rasters outlive their dictionary while a texture holds them.
    Manager()->RemoveRef(handle, nullptr);
    // The two references left are those of the found texture and its state. The damaged texture
    // named the same raster, so the count also shows that its failed read kept no reference.
    EXPECT_EQ(2, grass->GetRefCount());
    found->RemoveRef();
    missing->RemoveRef();
    damaged->RemoveRef();
}

// A loading list owns one reference for each entry and releases it on cleanup. The tests count on
// that: a pushed texture needs a reference to give away, or the cleanup would take the one the
// test still uses.
TEST(GfxLoadingListTest, PositionsCrossSegmentsAFullListRefusesAndTheFileKeepsOnlyWhatItsResultHolds)
{
    Texture* texture = Texture::Create();
    GrowableArraySegmented<Texture*> list;
    ASSERT_TRUE(GfxFileUtil::CreateManager(list, 1024));
    Texture* last = Texture::Create();
    for (int i = 1; i <= 1024; ++i)
    {
        texture->AddRef(); // each entry holds the reference of its record
        ASSERT_TRUE(list.PushBack(texture));
    }
    // The list takes over this texture's creation reference, so the cleanup lets it go and the
    // test does not release it.
    ASSERT_TRUE(list.PushBack(last));
    EXPECT_EQ(2, list.GetSegmentCount()); // the 1,025th opens the second segment
    // Positions count from 1: 1024 is the last entry of the first segment and 1025 the first of
    // the second. Position 0 and a position past the count give null.
    EXPECT_EQ(texture, GfxFileUtil::GetListed(list, 1024));
    EXPECT_EQ(last, GfxFileUtil::GetListed(list, 1025));
    EXPECT_EQ(nullptr, GfxFileUtil::GetListed(list, 0));
    EXPECT_EQ(nullptr, GfxFileUtil::GetListed(list, 1026));
    GfxFileUtil::CleanupManager(list);
    EXPECT_EQ(1, texture->GetRefCount());
    EXPECT_EQ(0, list.GetCount());

    ASSERT_TRUE(GfxFileUtil::CreateManager(list, 128));
    for (int i = 0; i < 128 * GfxFileUtil::kMaxSegments; ++i)
    {
        texture->AddRef();
        ASSERT_TRUE(list.PushBack(texture)) << i;
    }
    // No reference was added for this push. Had the list accepted it, the cleanup would also
    // release the test's own reference and the count below would not be 1.
    EXPECT_FALSE(list.PushBack(texture)); // full: refused, nothing shifts
    GfxFileUtil::CleanupManager(list);
    EXPECT_EQ(1, texture->GetRefCount());
    texture->RemoveRef();

    ASSERT_TRUE(GfxFileUtil::CreateLoadingManagers());
    Texture* kept = Texture::Create();
    Texture* dropped = Texture::Create();
    // Kept now has two references, the list's and the one standing for the result, and ends with
    // one. Dropped has just the list's and goes away with it.
    kept->AddRef(); // referenced by the file's result
    ASSERT_TRUE(Texture::LoadingManager.PushBack(kept));
    ASSERT_TRUE(Texture::LoadingManager.PushBack(dropped));
    GfxFileUtil::DestroyLoadingManagers();
    EXPECT_EQ(1, kept->GetRefCount());
    EXPECT_EQ(0, Texture::LoadingManager.GetCount());
    kept->RemoveRef();
}

} // namespace

namespace {

// Dispatch prepares the texture object from the raster and the state's settings, then clears
// mbModified. The three states ask for the same filter and wrap mode, so the differences checked
// below come from their rasters: three levels, a single level, and a palette.
TEST_F(RasterTest, BindingRebuildsTheHardwareObjectsOnlyWhenModifiedOrEdited)
{
    TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRaster(Image("direct", ColorFormat::kR5G6B5, 16, 3)));
    ASSERT_TRUE(writer.AddRaster(Image("single", ColorFormat::kR5G6B5, 16, 1)));
    ASSERT_TRUE(writer.AddRaster(Image("indexed", ColorFormat::kPalette8, 16, 2)));
    ASSERT_NE(0u, Load(writer));
    TextureState direct, single, indexed;
    direct.SetRaster(Manager()->FindRaster("direct", nullptr));
    single.SetRaster(Manager()->FindRaster("single", nullptr));
    indexed.SetRaster(Manager()->FindRaster("indexed", nullptr));
    for (TextureState* state : {&direct, &single, &indexed})
    {
        state->muMinFilter = kFilterLinearMipLinear;
        state->muWrapS = kTextureWrapMirror;
        state->Dispatch(1);
        EXPECT_FALSE(state->mbModified);
    }
    EXPECT_EQ(1, direct.mTexObj.mbMipMap);
    // Three levels are numbered 0 to 2, so the LOD range ends at 2.
    EXPECT_EQ(2.0f, direct.mTexObj.mfMaxLod);
    EXPECT_EQ(Gx::kLinMipLin, direct.mTexObj.meMinFilter);
    EXPECT_EQ(Gx::kMirror, direct.mTexObj.meWrapS);
    EXPECT_EQ(Gx::kRepeat, direct.mTexObj.meWrapT);
    EXPECT_EQ(0, single.mTexObj.mbMipMap); // one level: no mip-mapping, no LOD range
    EXPECT_EQ(0.0f, single.mTexObj.mfMaxLod);
    EXPECT_EQ(Gx::kLinMipNear, indexed.mTexObj.meMinFilter); // palettes never blend levels
    EXPECT_EQ(1u, indexed.mTexObj.muTlutSlot);
    EXPECT_EQ(static_cast<uint32_t>(Gx::kTlRGB5A3), indexed.mTlutObj.meFormat);
    // The palette object points at the color map's own entries and not at a copy, so the map has
    // to stay alive while the object is in use.
    EXPECT_EQ(Manager()->FindRaster("indexed", nullptr)->GetColorMap()->GetEntries(), indexed.mTlutObj.mpEntries);

    // An unchanged state loads the prepared object; an edited level makes a new one.
    const uint32_t version = direct.mTexObj.muVersion, serial = direct.mTexObj.muSerial;
    direct.Dispatch(1);
    EXPECT_EQ(version, direct.mTexObj.muVersion);
    Raster* raster = direct.mpRaster;
    // The state's own settings do not change here. The next dispatch has to notice the edit from
    // the raster alone, or drawing would go on with the old pixels.
    raster->Lock(2);
    raster->Unlock();
    direct.Dispatch(1);
    EXPECT_NE(version, direct.mTexObj.muVersion);
    EXPECT_EQ(serial, direct.mTexObj.muSerial); // the backend knows it by the same name
}

// A texture record finds its raster by name among the loaded dictionaries;
// one whose raster is not loaded draws with nothing bound, so the load names
// it in one warning line, and one that found its raster says nothing.
TEST_F(RasterTest, ATextureWhoseRasterIsNotLoadedIsNamedInOneWarning)
{
    TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRaster(Image("glass", ColorFormat::kR5G6B5)));
    ASSERT_NE(0u, Load(writer));
    // The read is checked with EXPECT because ASSERT returns without a value and cannot be used in
    // a lambda that returns one. The caller gets the texture's reference and has to release it.
    const auto read = [](const char* name, const char* raster) {
        Tools::BigEndianWriter out;
        Tools::STextureSource source;
        source.mName = name;
        source.mRasterName = raster;
        Tools::WriteTextureRecord(out, source);
        ByteStream stream(out.Data());
        Texture* texture = Texture::Create();
        EXPECT_TRUE(texture->Read(&stream.Get(), nullptr)) << name;
        return texture;
    };
    // Starts after the dictionary is loaded, so messages from that load are not captured.
    QorvTest::LogCapture log;
    Texture* found = read("Window", "glass");
    EXPECT_EQ(Manager()->FindRaster("glass", nullptr), found->GetRaster());
    EXPECT_TRUE(log.Lines().empty());
    Texture* missing = read("Door", "wood");
    EXPECT_EQ(nullptr, missing->GetRaster());
    EXPECT_EQ((std::vector<std::string>{"Gfx: texture \"Door\": no raster \"wood\" is loaded"}),
              log.Texts(Log::kWarning));
    found->RemoveRef();
    missing->RemoveRef();
}

} // namespace
