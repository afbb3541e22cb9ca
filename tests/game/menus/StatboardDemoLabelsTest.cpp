// The demo disc's front-end string tables name every row the statistics
// screen shows (each section's header and each entry's item), in every
// language the disc carries: a row without its text would read as a bare
// figure.
#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "game/menus/CStatboardScreen.h"
#include "game/state/CInventoryManager.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Walks the statistics screen's own tables and asks the loaded string tables for the text of each
// header, item and designer type, one language at a time. The fixture points file access at the
// demo disc and makes the string table manager if there is none. The test then sets a language,
// clears the tables, loads the front end's, and only then looks up keys. Language and disc root
// are shared by the whole process, so the old ones are noted first and put back in TearDown.
class StatboardDemoLabelsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        msSavedLanguage = Qorv::GetCurrentLanguage();
        msSavedRoot = Qorv::FileIO::GetDiscRoot();
        // Read before Init below: TearDown shuts the manager down only when this fixture made it.
        mbHadTables = Qorv::StringTableManager::IsInitialised();
        Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
        if (!mbHadTables)
        {
            ASSERT_TRUE(Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
        }
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT in SetUp, so the manager may not exist here.
        if (Qorv::StringTableManager::IsInitialised())
            Qorv::StringTableManager::Instance()->Clear(false);
        if (!mbHadTables)
            Qorv::StringTableManager::Shutdown();
        Qorv::SetCurrentLanguage(msSavedLanguage.c_str());
        if (msSavedRoot.empty())
            Qorv::FileIO::ClearDiscRoot();
        else
            Qorv::FileIO::SetDiscRoot(msSavedRoot.c_str());
    }

    std::string msSavedLanguage;
    std::string msSavedRoot;
    bool mbHadTables = false;
};

TEST_F(StatboardDemoLabelsTest, EveryStatisticsRowHasItsTextInEveryLanguage)
{
    for (const char* language : {"ENG", "BRI", "FRE", "GER", "ITA", "SPA"})
    {
        SCOPED_TRACE(language);
        Qorv::SetCurrentLanguage(language);
        Qorv::StringTableManager* tables = Qorv::StringTableManager::Instance();
        // Without the clear, a row left from the previous language could stand in for one this
        // language lacks.
        tables->Clear(false);
        ASSERT_TRUE(tables->Load("Frontend", false));
        // The rows come from the screen's own table, so a row added there is checked with no
        // change here.
        for (const CStatboardScreen::SSection& section : CStatboardScreen::saSections)
        {
            EXPECT_TRUE(tables->Holds(section.mpHeaderTag)) << section.mpHeaderTag;
            for (unsigned int i = 0; i < section.muCount; ++i)
            {
                const CStatboardScreen::SEntry& entry = section.maEntries[i];
                char key[16];
                // A failure here ends the whole test, later languages included, while a missing
                // text below is only noted and the loop goes on.
                ASSERT_TRUE(CInventoryManager::FormatDisplayKeyForItem(
                    CInventoryManager::InventoryItemSpec::Create_InventoryItemSpec(entry.muGroup, entry.muIndex,
                                                                                   entry.muSubIndex),
                    key, sizeof key));
                EXPECT_TRUE(tables->Holds(key)) << section.mpHeaderTag << " row " << i << ": " << key;
            }
        }
        // The figures of format 6 name a designer type: the kinds of people.
        for (int type = 0; type < 13; ++type)
        {
            // The keys run from DTYPE_0 to DTYPE_12.
            const std::string key = "DTYPE_" + std::to_string(type);
            EXPECT_TRUE(tables->Holds(key.c_str())) << key;
        }
    }
}

} // namespace
