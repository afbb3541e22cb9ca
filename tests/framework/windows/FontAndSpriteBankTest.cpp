// Streamed sprite-bank objects and font declarations: the shared asset table,
// the files a font reads, one load per name, and full registries.
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/text/Language.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/windows/CFont.h"
#include "framework/windows/CSpriteBank.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RasterDeleter
{
    void operator()(Qorv::Raster* r) const { r->RemoveRef(); }
};

// The bank registry and the asset table are static, so both are cleared before and after a test;
// otherwise a bank or texture of one test would show up in the next.
struct FontAndSpriteBankTest : QorvTest::ObjectModelTest
{
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Qorv::SpriteBankManager::Instance().DestroyAllBanks();
        CSpriteBank::sAssets = CSpriteBank::SAssets();
    }
    void TearDown() override
    {
        Qorv::SpriteBankManager::Instance().DestroyAllBanks();
        CSpriteBank::sAssets = CSpriteBank::SAssets();
        // The font test switches to French, and the language is global.
        Qorv::SetCurrentLanguage("ENG");
        ObjectModelTest::TearDown();
    }
    // A sprite-bank object named `name` read with the current asset table; null when its post step failed.
    static CSpriteBank* Read(const char* name)
    {
        auto* object = static_cast<CSpriteBank*>(CSpriteBank::CreateOb());
        // The bank is registered under the factory's current name, so this has to come before the
        // post step.
        Qorv::PropertyObjectFactory::SetCurrentName(name);
        // An object whose post step fails goes by itself and is not deleted here. One that
        // succeeds belongs to the caller.
        return CSpriteBank::StaticPostStuff(object) ? object : nullptr;
    }
    // The caller gets one reference and has to drop it. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    static Qorv::Raster* MakeRaster(uint32_t side)
    {
        Qorv::Raster* raster = Qorv::Raster::Create();
        EXPECT_TRUE(raster->Allocate(side, side, 1, Qorv::ColorFormat::kR8G8B8A8, 0, Qorv::Raster::kPoolDefault));
        return raster;
    }
};

} // namespace

TEST_F(FontAndSpriteBankTest, ASpriteBankPacksItsPresentTexturesAndTheNextObjectInheritsTheTable)
{
    Qorv::Raster* first = MakeRaster(8);
    Qorv::Raster* third = MakeRaster(16);
    // The first number of a sprite line is the sprite's code and the last its page, so sprite 1
    // lies on page 1.
    CSpriteBank::sAssets.mpMetrics = "!2 1 IGNORED\n0 s 0 0 7 7 0 0\n1 s 0 0 15 15 0 1\n";
    CSpriteBank::sAssets.mapTextures[0] = first;
    CSpriteBank::sAssets.mapTextures[2] = third; // "Texture Asset 2" empty
    CSpriteBank* bank = Read("Icons");
    ASSERT_NE(nullptr, bank);
    // The gap at index 1 is closed: the raster at index 2 of the table becomes texture 1 of the
    // bank, which is what page 1 in the metrics refers to.
    ASSERT_EQ(2u, bank->GetTextureCount());
    EXPECT_EQ(first, bank->GetTexture(0)->GetRaster());
    EXPECT_EQ(third, bank->GetTexture(1)->GetRaster());
    Qorv::SpriteBank* found = Qorv::SpriteBankManager::Instance().GetBankByName("Icons");
    ASSERT_EQ(bank->GetBank(), found);
    EXPECT_EQ(bank->GetTexture(1), found->GetTexture(found->GetSpriteDefinition(1)->miPage));

    // A record that sets no asset keeps the previous object's table.
    CSpriteBank* second = Read("Icons2");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2u, second->GetTextureCount());
    EXPECT_EQ(2, second->GetBank()->GetNumSpriteDefinitions());

    delete bank;
    EXPECT_EQ(nullptr, Qorv::SpriteBankManager::Instance().GetBankByName("Icons")) << "the slot went with the object";
    EXPECT_NE(nullptr, Qorv::SpriteBankManager::Instance().GetBankByName("Icons2"));
    delete second;
    // Both banks are gone by now, so the one reference left is the test's own from MakeRaster.
    EXPECT_EQ(1, first->GetRefCount()) << "the textures let their rasters go";
    first->RemoveRef();
    third->RemoveRef();
}

TEST_F(FontAndSpriteBankTest, WithEverySlotTakenASpriteBankFailsAndAFontIsNotLoaded)
{
    Qorv::SpriteBankManager& banks = Qorv::SpriteBankManager::Instance();
    // The repeated name does not matter: the test relies on each call taking another slot.
    for (unsigned i = 0; i < Qorv::SpriteBankManager::kBankSlots; ++i)
        banks.AllocateBank("Taken");
    // The metrics are well formed, so that the full registry is what makes the object fail.
    CSpriteBank::sAssets.mpMetrics = "1\n0 s 0 0 7 7 0 0\n";
    EXPECT_EQ(nullptr, Read("Late")) << "the object fails its post step and goes";
    // Missing files would not explain this failure, since a font without files still loads as an
    // empty bank, as the "Missing" case of the next test shows.
    EXPECT_FALSE(CFont::Load("LateFont", true, false));
    EXPECT_EQ(nullptr, banks.GetBankByName("LateFont"));
}

TEST_F(FontAndSpriteBankTest, AFontLoadsFromItsFolderOnceAndWithoutMetricsIsEmpty)
{
    DiscScratch disc;
    Qorv::Tools::SRasterImage page;
    page.name = "GenFont0";
    page.width = page.height = 16;
    page.format = Qorv::ColorFormat::kR8G8B8A8;
    // 16 x 16 texels of 4 bytes make 1024 bytes, each 255: an opaque white page.
    page.rgba.assign(16 * 16 * 4, 255);
    Qorv::Tools::TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddRaster(page));
    disc.Write("FONTS/GENERIC/GenFont.txd", writer.Bytes());
    disc.Write("FONTS/GENERIC/GenFont.met", "!2 1 GenFont\n65 C 0 0 7 15 3 0\n66 C 8 0 15 15 3 0\n");
    // This file has one glyph and the generic one has two, so the sprite count checked below tells
    // which folder was read.
    disc.Write("FONTS/FRA/GenFont.met", "!1 1 GenFont\n65 C 0 0 7 15 3 0\n");
    disc.Mount();

    char base[CFont::kMaxPath + 1];
    ASSERT_TRUE(CFont::BuildBasePath("N", true, base, sizeof(base)));
    EXPECT_STREQ("FONTS/GENERIC/N", base);
    // French stays current for the loads below, so the generic load has to ignore the language.
    Qorv::SetCurrentLanguage("FRA");
    ASSERT_TRUE(CFont::BuildBasePath("N", false, base, sizeof(base)));
    EXPECT_STREQ("FONTS/FRA/N", base);

    // The counter runs on across loads, so the test compares differences. The first load adds 2,
    // for the dictionary and the metrics.
    const unsigned before = CFont::GetFilesRead();
    ASSERT_TRUE(CFont::Load("GenFont", true, false));
    EXPECT_EQ(before + 2, CFont::GetFilesRead());
    Qorv::SpriteBank* font = Qorv::SpriteBankManager::Instance().GetBankByName("GenFont");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(2, font->GetNumSpriteDefinitions()) << "the generic folder's, not the language's";
    ASSERT_NE(nullptr, font->GetTexture(0)->GetRaster()) << "the page from the font's own dictionary";

    // A second declaration of the name reads nothing.
    EXPECT_TRUE(CFont::Load("GenFont", false, false));
    EXPECT_EQ(before + 2, CFont::GetFilesRead());
    EXPECT_FALSE(CFont::Load("", true, false));

    // The disc has no files for this name. The load still succeeds and registers a created bank
    // with no sprites, so a lookup by name finds something.
    ASSERT_TRUE(CFont::Load("Missing", true, false));
    Qorv::SpriteBank* missing = Qorv::SpriteBankManager::Instance().GetBankByName("Missing");
    ASSERT_NE(nullptr, missing);
    EXPECT_TRUE(missing->IsCreated());
    EXPECT_EQ(0, missing->GetNumSpriteDefinitions());
}

TEST_F(FontAndSpriteBankTest, RecordsNameTheirPropertiesWithTheirTypes)
{
    using namespace QorvTest::PropertyType;
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    // The first texture label carries no number and the others run from 2 to 16, which makes 17
    // properties with the metrics. The vectors are compared element by element, so the order of
    // the list is checked too.
    std::vector<QorvTest::Label> expected = {{"Metrics Asset", kAsset}, {"Texture Asset", kAsset}};
    for (int i = 2; i <= 16; ++i)
        expected.push_back({"Texture Asset " + std::to_string(i), kAsset});
    EXPECT_EQ(expected, QorvTest::ListedLabels(CSpriteBank::sPropertyList));
    Qorv::PropertyList* font = Qorv::PropertyObjectFactory::FindPropertyList("CFont");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ((std::vector<QorvTest::Label>{{"Font Name", kString}, {"Is Generic", kBool}}),
              QorvTest::ListedLabels(*font));
    QorvTest::StopObjectRecords();
}
