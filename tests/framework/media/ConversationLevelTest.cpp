// Conversation objects read from level records: a group that queues the demo
// disc's file, a placed conversation that finds its window, the level's
// duck parameters and a picker linked to attached conversations.
#include "engine/core/asset/UidList.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/media/CConversation.h"
#include "framework/media/CConversationManagerParams.h"
#include "framework/media/CConversationPicker.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/sound/SoundManager.h"
#include "framework/windows/CTextWindow.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/media/ConversationTestSupport.h"
#include "tests/support/BuildPaths.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

using namespace QorvTest;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

class ConversationLevelTest : public ConversationTest
{
protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    void TearDown() override
    {
        // The base fixture cleans up first, while the UID lists and object records are still there
        // for the objects it takes down.
        ConversationTest::TearDown();
        Qorv::UidListManager::Shutdown();
        QorvTest::StopObjectRecords();
    }
    static bool Read(const SObjectRecord& record) { return QorvTest::ReadObjectRecord(record); }
};

// Copies 16-bit units up to the terminating zero, so that the text can be compared with u""
// literals.
std::u16string textOf(const CTextWindow* window)
{
    std::u16string text;
    for (const unsigned short* c = window->GetText(); *c; ++c)
        text.push_back(static_cast<char16_t>(*c));
    return text;
}

TEST_F(ConversationLevelTest, TheDemoConversationPlacedInALevelPlaysItsSubtitlesInTime)
{
    ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
    Qorv::SetCurrentLanguage("ENG");
    ASSERT_TRUE(Qorv::StringTableManager::Instance()->Load("Global", false));

    // A window needs its border bank to link; an empty bank draws no border.
    ASSERT_TRUE(Read(SObjectRecord{0x0F, "CSpriteBank", "WindowBorder", {}}));
    // The window refers to its border bank by the id 0x0F, while the conversation below names its
    // window by string. Linking resolves both, once the records have been read.
    ASSERT_TRUE(Read(SObjectRecord{0x10, "CTextWindow", "SubtitleWindow", {}}.List(
        "CWindow", PropertyListBuilder().Instance("Border Sprite Bank Name", 0x0F))));
    ASSERT_TRUE(Read(SObjectRecord{0x11, "CConversationGroup", "", {}}.List(
        "CConversationGroup", PropertyListBuilder().String("Conversation Group Name", "Demo"))));
    // The name must match the one in the demo file, so that the file's lines go into this placed
    // object. A Music ratio of -1 leaves the value to the level's parameters, which set 0.5 in the
    // next record.
    ASSERT_TRUE(Read(SObjectRecord{0x12, "CConversation", "DemoWelcome", {}}.List(
        "CConversation", PropertyListBuilder()
                             .String("Subtitle Window", "SubtitleWindow")
                             .Enum("Advance Type", kConversationAdvanceTimed)
                             .Enum("Queue Type", kConversationQueuePushBack)
                             .Bool("Suspend Gameplay", 0)
                             .Bool("Duck Sounds", 1)
                             .Float("Music", -1.0f))));
    ASSERT_TRUE(Read(SObjectRecord{0x13, "CConversationManagerParams", "", {}}.List(
        "CConversationManagerParams", PropertyListBuilder().Float("Music", 0.5f))));
    // The order matters: the queued file fills the placed conversation, linking finds its window,
    // init checks that the window is there, and PostInit derives the line times from the loaded
    // texts.
    ConversationManager::PostLoadStream();
    CGameObject::LinkAllPlacedObjects();
    CGameObject::InitAllPlacedObjects();
    ConversationManager::PostInit();

    CConversation* demo = ConversationManager::GetConversationByName("DemoWelcome");
    ASSERT_NE(nullptr, demo);
    EXPECT_TRUE(demo->IsPlacedByLevel());
    ASSERT_EQ(2u, demo->GetLineCount());
    CTextWindow* window = demo->GetSubtitleWindow();
    ASSERT_NE(nullptr, window);

    ASSERT_TRUE(ConversationManager::TriggerConversation(demo));
    // This frame starts the conversation and shows the first line. The next one applies the
    // ducking and starts the line's timer, so the times below count from there.
    Frame();
    EXPECT_EQ(u"Guide: Welcome to the Qorv demo disc.", textOf(window));
    Frame();
    EXPECT_FLOAT_EQ(0.5f, SoundManager::GetDuckScale(static_cast<SoundManager::ESoundCategory>(2)));
    // 30 characters at 0.06 s make 1800 ms, without the speaker's name. After 1799 ms the first
    // line is still up, and one more millisecond brings the second. GetCurrentLine counts from 1,
    // whereas GetLine counts from 0.
    Advance(1799); // 30 characters
    EXPECT_EQ(1u, demo->GetCurrentLine());
    Advance(1);
    EXPECT_EQ(u"Guide: Press \uF02A to begin.", textOf(window)) << "START by its button, named where drawn";
    // 1260 ms is 21 characters at 0.06 s, enough to run out the second and last line. The end
    // clears the current conversation, hides the window and returns the duck scale to 1.0.
    Advance(1260);
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_FALSE(window->IsShown());
    EXPECT_FLOAT_EQ(1.0f, SoundManager::GetDuckScale(static_cast<SoundManager::ESoundCategory>(2)));
}

TEST_F(ConversationLevelTest, APlacedConversationWithoutASubtitleWindowFailsItsInit)
{
    // The record carries no property list, so there is no window name to link.
    ASSERT_TRUE(Read(SObjectRecord{0x20, "CConversation", "NoWindow", {}}));
    auto* named = CObjectRegistry::spCurrentManager->GetObjectByName("NoWindow");
    ASSERT_NE(nullptr, named);
    // Init reports failure as -1 in an unsigned result, that is 0xFFFFFFFF. It is called on the
    // object itself so that the result can be seen.
    EXPECT_EQ(static_cast<uint32_t>(-1), named->Init());
}

TEST_F(ConversationLevelTest, APickerLinksTheConversationsAttachedToIt)
{
    ASSERT_TRUE(Read(SObjectRecord{0x31, "CConversation", "First", {}}));
    ASSERT_TRUE(Read(SObjectRecord{0x32, "CConversation", "Second", {}}));
    ASSERT_TRUE(Read(SObjectRecord{0x30, "CConversationPicker", "Picker", {}}.List(
        "CConversationPicker", PropertyListBuilder().Enum("Creation Order", kConversationPickLoop))));
    // The list belongs to the picker through its id, 0x30, and holds the ids of the two
    // conversations. It must be filled before linking, which turns the ids into the picker's
    // entries.
    Qorv::UidList* attached = Qorv::UidListManager::CreateNewList(0x30, 2);
    ASSERT_NE(nullptr, attached);
    attached->SetEntry(0, 0x31);
    attached->SetEntry(1, 0x32);
    auto* picker = static_cast<CConversationPicker*>(
        CObjectRegistry::spCurrentManager->GetObjectByName("Picker")->GetAs(&CConversationPicker::s_ClassInfo));
    ASSERT_NE(nullptr, picker);
    CGameObject::LinkAllPlacedObjects();
    ASSERT_EQ(2u, picker->GetCount());
    EXPECT_STREQ("First", picker->PickConversation()->GetName());
    EXPECT_STREQ("Second", picker->PickConversation()->GetName());
    // With two entries, the third pick of a loop is back at the first.
    EXPECT_STREQ("First", picker->PickConversation()->GetName());
}

} // namespace
