// Conversation files: paths per language, lines into placed and bare
// conversations, and damaged files that fail cleanly.
#include "engine/core/io/FileIO.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/windows/CTextWindow.h"
#include "framework/media/CConversation.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CObjectRegistry.h"
#include "tests/framework/media/ConversationTestSupport.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/io/BigEndianWriter.h"

#include <cstring>

using namespace QorvTest;
using Qorv::Tools::BigEndianWriter;

namespace {

class ConversationFileTest : public ConversationTest
{
protected:
    // Returns whether "Good" can be found afterwards, not whether the load succeeded, so a file
    // that breaks off after its first conversation still gives true. Callers that load several
    // files must flush between them, or a "Good" from the previous file would satisfy the check.
    bool LoadBytes(const std::vector<uint8_t>& bytes)
    {
        mpDisc->Write("CONV/ENG/Bad.cnv", bytes);
        mpDisc->Mount();
        EXPECT_TRUE(ConversationManager::QueueLoad("Bad"));
        ConversationManager::PostLoadStream();
        return ConversationManager::GetConversationByName("Good") != nullptr;
    }
};

TEST_F(ConversationFileTest, GroupsLoadFromTheLanguageFolderIntoPlacedAndBareConversations)
{
    char path[ConversationManager::kPathSize];
    ASSERT_TRUE(ConversationManager::BuildPath("Intro", path));
    EXPECT_STREQ("CONV/ENG/Intro.cnv", path);

    // The placed object exists before the load, so the file's lines go into it. "Bare" has no such
    // object and is created by the load.
    CConversation* placed = MakePlaced("Placed");
    ASSERT_TRUE(LoadGroup("Intro", {{"Placed", {{"SPK_A", "L1"}, {"SPK_B", "L2"}}}, {"Bare", {{"S", "X"}}}}));
    EXPECT_EQ(placed, ConversationManager::GetConversationByName("Placed"));
    ASSERT_EQ(2u, placed->GetLineCount());
    EXPECT_STREQ("SPK_B", placed->GetLine(1)->mpSpeakerTag);
    EXPECT_STREQ("L2", placed->GetLine(1)->mpLineTag);
    CConversation* bare = ConversationManager::GetConversationByName("Bare");
    ASSERT_NE(nullptr, bare);
    EXPECT_FALSE(bare->IsPlacedByLevel());
    EXPECT_EQ(bare, CObjectRegistry::spCurrentManager->GetObjectByName("Bare"));

    // A missing group changes nothing.
    EXPECT_TRUE(ConversationManager::QueueLoad("Missing"));
    ConversationManager::PostLoadStream();
    EXPECT_EQ(2u, placed->GetLineCount());
}

TEST_F(ConversationFileTest, TheLoadQueueHoldsThirtyTwoNames)
{
    // The empty name takes no slot: 32 more names still fit after it.
    EXPECT_FALSE(ConversationManager::QueueLoad(""));
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(ConversationManager::QueueLoad(("G" + std::to_string(i)).c_str())) << i;
    EXPECT_FALSE(ConversationManager::QueueLoad("G32"));
    // Flushing empties the queue, so the name refused a moment ago is now accepted.
    ConversationManager::Flush();
    EXPECT_TRUE(ConversationManager::QueueLoad("G32"));
}

TEST_F(ConversationFileTest, DamagedFilesFailWithoutReadingPastTheEnd)
{
    // Every file starts with a good conversation, then the damage.
    const auto good = [](BigEndianWriter& w, uint32_t count) -> BigEndianWriter& {
        // The layout is a conversation count, then for each conversation a name length, the name
        // and a line count, then for each line the speaker tag and the line tag, both with a
        // length in front. "Good" has one line with the tags S and T. The count passed in is 2 so
        // that the reader goes on into the damage.
        return w.U32(count).U32(4).Text("Good").U32(1).U32(1).Text("S").U32(1).Text("T");
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        BigEndianWriter w;
        good(w, 2).U32(0xFFFFFFFFu); // name length that wraps when one is added
        cases.push_back({"huge name length", w.Data()});
    }
    {
        BigEndianWriter w;
        // A line takes at least two four-byte lengths, and 0x40000000 times 8 is 0x200000000,
        // which is 0 in 32 bits. A size check multiplied in 32 bits would let this count through.
        good(w, 2).U32(3).Text("Bad").U32(0x40000000u);
        cases.push_back({"line count past the end", w.Data()});
    }
    {
        BigEndianWriter w;
        // The speaker tag is intact, so the damage is met halfway through a line.
        good(w, 2).U32(3).Text("Bad").U32(1).U32(1).Text("S").U32(0xFFFFFFFFu);
        cases.push_back({"line tag length past the end", w.Data()});
    }
    {
        BigEndianWriter w;
        // Two lines are promised. The first is complete and the second stops after its speaker
        // tag's length, yet the whole conversation must be dropped, not kept with one line.
        good(w, 2).U32(3).Text("Bad").U32(2).U32(1).Text("S").U32(1).Text("T").U32(1);
        cases.push_back({"truncated inside a line", w.Data()});
    }
    {
        BigEndianWriter w;
        // The length says three characters and the file holds two.
        good(w, 2).U32(3).Text("Ba");
        cases.push_back({"truncated name", w.Data()});
    }
    for (const Case& c : cases)
    {
        EXPECT_TRUE(LoadBytes(c.bytes)) << c.what; // what came before the damage stays
        // The broken conversation must be gone from both the manager and the object registry, as
        // either could hand out a half-read object.
        EXPECT_EQ(nullptr, ConversationManager::GetConversationByName("Bad")) << c.what;
        EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("Bad")) << c.what;
        // Removes "Good" as well, so the next case has to load its own.
        ConversationManager::Flush();
    }
    BigEndianWriter count;
    count.U32(0x7FFFFFFFu);
    // The file is four bytes long and promises 2147483647 conversations. No "Good" comes before
    // the damage here, hence the false.
    EXPECT_FALSE(LoadBytes(count.Data()));
}

TEST_F(ConversationFileTest, AnEntryNamingAnotherKindOfObjectIsSkippedInStep)
{
    CTextWindow window;
    window.SetName("Window");
    CObjectRegistry::spCurrentManager->AddObject(&window);
    // The two lines under "Window" must still be read past, although no conversation takes them.
    // Otherwise "After" would be read from the wrong offset and its tag would not be "C".
    LoadGroup("Mixed", {{"Window", {{"S", "A"}, {"S", "B"}}}, {"After", {{"S2", "C"}}}});
    EXPECT_EQ(nullptr, ConversationManager::GetConversationByName("Window"));
    CConversation* after = ConversationManager::GetConversationByName("After");
    ASSERT_NE(nullptr, after);
    EXPECT_STREQ("C", after->GetLine(0)->mpLineTag);
    // The window lives on the stack, so it has to leave the registry before the test returns.
    CObjectRegistry::spCurrentManager->RemoveObject(&window);
}

TEST_F(ConversationFileTest, ANameTwiceInAFileEndsTheLoadButKeepsTheFirst)
{
    // The second "Same" stops the reading, so "Later" behind it is not created even though its own
    // entry is sound.
    EXPECT_FALSE(LoadGroup("Twice", {{"Same", {{"S", "First"}}}, {"Same", {{"S", "Second"}}}, {"Later", {}}}));
    CConversation* same = ConversationManager::GetConversationByName("Same");
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(nullptr, ConversationManager::GetConversationByName("Later"));
}

TEST_F(ConversationFileTest, LineTimesComeFromTheTextLengthAndTimedWithSoundBecomesSound)
{
    SetTexts({{"T50", std::string(50, 'x')}});
    CConversation* c = Load({{"C", 2}})[0];
    // A count of 0 comes with a null array, which must therefore not be read.
    c->SetLineTimes(0, nullptr);
    EXPECT_FLOAT_EQ(0.0f, c->GetLine(0)->mfLineTime);
    // 50 characters at 0.06 s each give 3.0 s.
    EXPECT_FLOAT_EQ(3.0f, CConversation::ComputeLineTime("T50"));
    const float times[] = {1.0f, 2.0f, 3.0f};
    c->SetLineTimes(3, times); // only the lines that exist
    EXPECT_FLOAT_EQ(2.0f, c->GetLine(1)->mfLineTime);
    // PostInit works the times out again and overwrites those set by hand: the second line drops
    // from 2.0 to 0, as its tag has no text here. Times set by a test must come after this step.
    c->PostInit();
    EXPECT_FLOAT_EQ(0.0f, c->GetLine(1)->mfLineTime);
    c->SetAdvanceType(kConversationAdvanceTimed);
    EXPECT_EQ(kConversationAdvanceTimed, c->GetAdvanceType()); // silent lines stay Timed
}

TEST_F(ConversationFileTest, TagsMissingFromTheStringTablesAreNamedAtPostInit)
{
    SetTexts({{"SPK", "Speaker"}, {"Known", "Hello"}});
    ASSERT_TRUE(LoadGroup("Tags", {{"Talk", {{"SPK", "Known"}, {"Nobody", "Lost"}}}}));
    // Capturing starts after the load, so the comparison sees the warnings of PostInit alone. The
    // line number in them counts from 0: both missing tags belong to the second line.
    QorvTest::LogCapture log;
    ConversationManager::PostInit();
    EXPECT_EQ(std::vector<std::string>({"CConversation: Talk: line 1 names \"Nobody\", which no string table holds",
                                        "CConversation: Talk: line 1 names \"Lost\", which no string table holds"}),
              log.Texts(Qorv::Log::kWarning));
}

} // namespace

namespace {

TEST_F(ConversationFileTest, TheDemoDiscConversationPlaysWithSubtitles)
{
    ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
    // The language comes before the load because it is part of the conversation path. The string
    // table must be there before PostInit, which takes the line times from the texts.
    Qorv::SetCurrentLanguage("ENG");
    ASSERT_TRUE(Qorv::StringTableManager::Instance()->Load("Global", false));
    ASSERT_TRUE(ConversationManager::QueueLoad("Demo"));
    ConversationManager::PostLoadStream();
    ConversationManager::PostInit();
    CConversation* demo = ConversationManager::GetConversationByName("DemoWelcome");
    ASSERT_NE(nullptr, demo);
    ASSERT_EQ(2u, demo->GetLineCount());
    EXPECT_FLOAT_EQ(0.06f * 30, demo->GetLine(0)->mfLineTime);

    // Played as the start-up level would: a placed window, timed lines.
    CTextWindow window;
    demo->SetSubtitleWindow(&window);
    demo->SetSkipping(true, true);
    demo->SetAdvanceType(kConversationAdvanceTimed);
    demo->SetQueueType(kConversationQueuePushBack);
    demo->SetCompletionCallback("OnDemoDone");
    ConversationManager::EnableSubtitles(true);
    ASSERT_TRUE(ConversationManager::TriggerConversation(demo));
    // The first update takes the conversation from the queue and the second sets up its timer and
    // ducking.
    ConversationManager::Update(0.0f);
    ConversationManager::Update(0.0f);
    EXPECT_FALSE(window.IsShown()); // bare conversations show no text box unless placed
    // Killing a conversation runs its completion callback too, not just playing it to the end. It
    // also has to happen before the local window is destroyed.
    ConversationManager::KillConversation();
    EXPECT_EQ(std::vector<std::string>{"OnDemoDone"}, ConversationScriptCalls());
}

} // namespace
