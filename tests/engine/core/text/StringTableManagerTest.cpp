/*
 * Loads string tables written to a scratch disc and checks which text the manager then finds. Most
 * tests write their files, mount the disc and load by name, then read back through Lookup or the
 * table count. The bool passed to Load, Clear and GetTableCount picks the permanent set or the
 * level set. The fixture keeps the order around this: the language is set before Init, and
 * Shutdown comes before the language is put back.
 */
#include "engine/core/text/StringTableManager.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTable.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/text/TableWriter.h"

#include <gtest/gtest.h>

#include <string>

using Qorv::StringTableManager;
using Qorv::Tools::TableWriter;

namespace {

// Reads through the pointer with no null check, so the lookups of absent tags rely on Lookup
// returning an empty text and not null.
std::u16string ManagedText(const unsigned short* text)
{
    std::u16string out;
    while (*text)
        out.push_back(static_cast<char16_t>(*text++));
    return out;
}

std::vector<uint8_t> Table(const std::string& tag, const std::u16string& text)
{
    TableWriter writer;
    writer.Add(tag, text);
    return writer.Build();
}

struct StringTableManagerTest : testing::Test
{
    void SetUp() override
    {
        Qorv::SetCurrentLanguage("FRE");
        ASSERT_TRUE(StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
        mpManager = StringTableManager::Instance();
    }
    void TearDown() override
    {
        StringTableManager::Shutdown();
        Qorv::SetCurrentLanguage("ENG");
    }
    void Write(const std::string& name, const std::string& tag, const std::u16string& text)
    {
        mDisc.Write("LANG/FRE/" + name + ".tbl", Table(tag, text));
    }

    DiscScratch mDisc;
    StringTableManager* mpManager = nullptr;
};

} // namespace

TEST_F(StringTableManagerTest, TablesComeFromTheLanguageFolderAndTheLevelSetWins)
{
    char path[StringTableManager::kPathSize];
    ASSERT_TRUE(mpManager->BuildPath("Menus", path));
    EXPECT_STREQ("LANG/FRE/Menus.tbl", path);

    Write("Global", "Title", u"permanent");
    Write("LevelA", "Title", u"level A");
    Write("LevelB", "Title", u"level B");
    mDisc.Mount();
    ASSERT_TRUE(mpManager->Load("Global", true));
    EXPECT_EQ(u"permanent", ManagedText(mpManager->Lookup("Title")));
    ASSERT_TRUE(mpManager->Load("LevelA", false));
    ASSERT_TRUE(mpManager->Load("LevelB", false));
    EXPECT_EQ(u"level B", ManagedText(mpManager->Lookup("Title"))); // the later file of a set wins
    // Clearing the level set drops both level tables at once and uncovers the permanent text,
    // which they had hidden but not overwritten.
    mpManager->Clear(false);
    EXPECT_EQ(u"permanent", ManagedText(mpManager->Lookup("Title")));
    EXPECT_EQ(u"", ManagedText(mpManager->Lookup("Absent")));
    mpManager->Clear(true);
    EXPECT_EQ(u"", ManagedText(mpManager->Lookup("Title")));
    EXPECT_FALSE(mpManager->Load("Missing", false));
    EXPECT_EQ(0u, mpManager->GetTableCount(false));
}

TEST_F(StringTableManagerTest, NamesAreRecordedByTheirFirst31CharactersAndReadOnce)
{
    const std::string longName(40, 'n');
    Write(longName, "Tag", u"first");
    mDisc.Mount();
    ASSERT_TRUE(mpManager->Load(longName.c_str(), false));
    // With the file changed on disc, a second read would show up as "second" in the lookup below.
    Write(longName, "Tag", u"second");
    mDisc.Mount();
    // No file has this 34-character name, so success can only come from matching the recorded
    // name.
    EXPECT_TRUE(mpManager->Load((std::string(31, 'n') + "zzz").c_str(), false)); // same 31 characters
    EXPECT_EQ(u"first", ManagedText(mpManager->Lookup("Tag")));
    EXPECT_EQ(1u, mpManager->GetTableCount(false));
}

TEST_F(StringTableManagerTest, A33rdTableIsRefusedInBothForms)
{
    // Files T0 to T32 all exist, so the refusal of T32 is for lack of room and not for a missing
    // file.
    for (int i = 0; i < 33; ++i)
        Write("T" + std::to_string(i), "Tag" + std::to_string(i), u"x");
    mDisc.Mount();
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(mpManager->Load(("T" + std::to_string(i)).c_str(), false)) << i;
    EXPECT_FALSE(mpManager->Load("T32", false));
    // A name already recorded succeeds even in a full set, so the match has to come before the
    // check for room.
    EXPECT_TRUE(mpManager->Load("T5", false)); // already loaded
    std::vector<uint8_t> image = Table("Extra", u"y");
    Qorv::MemSerialData data;
    data.Open(image.data(), static_cast<unsigned int>(image.size()), nullptr);
    EXPECT_FALSE(mpManager->Load(&data, "Injected", false));
    EXPECT_EQ(u"", ManagedText(mpManager->Lookup("Extra")));
    EXPECT_EQ(32u, mpManager->GetTableCount(false));
    // The limit of 32 counts for each set separately.
    EXPECT_TRUE(mpManager->Load("T32", true)); // the other set has room
}

TEST_F(StringTableManagerTest, DamagedOrOverlongTablesFail)
{
    std::vector<uint8_t> image = Table("Tag", u"text");
    // Three bytes short, the image ends before its only entry is complete.
    image.resize(image.size() - 3);
    mDisc.Write("LANG/FRE/Cut.tbl", image);
    mDisc.Mount();
    EXPECT_FALSE(mpManager->Load("Cut", false));
    EXPECT_FALSE(mpManager->IsLoaded("Cut", false));
    EXPECT_FALSE(mpManager->Load(std::string(300, 'x').c_str(), false));
}
