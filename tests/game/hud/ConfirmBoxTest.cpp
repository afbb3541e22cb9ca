// The confirmation box: the page of each kind, who is called on closing and
// how, the pause and pointer it holds while open, and the code entry.
#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/input/Controller.h"
#include "engine/input/PointerDevice.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/shell/CShellObject.h"
#include "framework/shell/CShellPriorityManager.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "game/hud/CConfirmBox.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "tests/framework/shell/ShellObjectTestFixture.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/support/StringTableTexts.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens a confirmation box over a chunk of named pages, answers it by hand and checks the page
// shown, the callbacks run and the state held while it is open. Open closes the box, sets the kind
// and both callbacks, and activates it; an accept, a cancel or a code action then closes it. The C
// callback writes to the fixture's answer, while the Lua one raises a global counter and notes the
// chunk that was current during the call. The subclass makes _onInit public, so that it can be run
// directly.
class TestConfirmBox : public CConfirmBox
{
public:
    using CConfirmBox::_onInit;
};

// A global because a function registered with Lua gets just the Lua state, with no pointer to the
// fixture.
Qorv::Shell::Chunk* gpChunkSeenByScript = nullptr;

// Called from on_answer, so it sees the current chunk as the box has set it for the callback. The
// 0 returned tells Lua that there are no results.
int seenChunk(lua_State*)
{
    gpChunkSeenByScript = Qorv::Shell::ShellState::GetCurrentChunk();
    return 0;
}

// The count is kept apart from the answer, so that a callback run with false can be told from one
// that never ran.
struct SAnswer
{
    int miCalls = 0;
    bool mbAccepted = false;
};

// The context is the pointer handed over with the callback, here the fixture's mAnswer, so that
// must outlive the open box.
void answered(void* context, bool accepted)
{
    auto* answer = static_cast<SAnswer*>(context);
    ++answer->miCalls;
    answer->mbAccepted = accepted;
}

// Narrows each 16-bit character to a char, which is right for the plain ASCII used in these tests.
// A null pointer gives an empty string.
std::string text(const unsigned short* value)
{
    std::string s;
    for (; value && *value; ++value)
        s += static_cast<char>(*value);
    return s;
}

class ConfirmBoxTest : public QorvTest::ShellObjectTest
{
protected:
    void SetUp() override
    {
        ShellObjectTest::SetUp();
        // Taken before the box is opened and compared against later, so pause requests made
        // elsewhere do not matter.
        muPauses = GameState::GetSimPauseRequestCount();
        CInventoryManager::Instance()->Reset();
        // Sounds reads the unlock sound from this trace, so tracing has to be on before the box is
        // used.
        Qorv::CallTrace::Enable(true);
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        lua_register(Lua::GetLuaState(), "seen_chunk", &seenChunk);
        ASSERT_EQ(0, QorvTest::RunScript("calls = 0 function on_answer() calls = calls + 1 seen_chunk() end"));
        gpChunkSeenByScript = nullptr;

        mpChunk = PagesChunk("Dialogs", {"Main", "confirm_dialog", "unlock_entry", "message_dialog", "mp_end_dialog",
                                         "out_of_slots"});
        auto* shell = MakeShell(mpChunk, "Main");
        ASSERT_NE(nullptr, shell);
        mpBox = new TestConfirmBox;
        // The framework manages the box from here on, which is why the fixture holds a plain
        // pointer and does not delete it.
        CGameObject::ManageObject(mpBox);
        mpBox->SetShellObject(shell);
        ASSERT_EQ(0u, mpBox->_onInit());
    }
    void TearDown() override
    {
        ShellObjectTest::TearDown();
        // Lua is shut down after the base fixture is torn down, because the box's callback is a
        // Lua function.
        Lua::Shutdown();
        Qorv::CallTrace::Enable(false);
        CInventoryManager::Instance()->Reset();
    }
    static void SetTexts(const std::map<std::string, std::string>& texts) { QorvTest::LoadTexts(texts, "Dialogs"); }
    // The box is closed before the new callbacks are set, so that closing an earlier one cannot
    // run them. The Lua name has to be given each time because a close can clear it. mAnswer is
    // not reset here, so its count carries on unless the test clears it.
    void Open(int kind)
    {
        mpBox->SetActive(false);
        mpBox->SetPageKind(kind);
        mpBox->SetConfirmCallback(&answered, &mAnswer);
        mpBox->SetConfirmLuaCallback("on_answer");
        mpBox->SetActive(true);
    }
    std::string Page()
    {
        // A page change is queued, so the queue is flushed before the name is read.
        mpChunk->FlushQueue();
        return mpChunk->GetCurrentPageName() ? mpChunk->GetCurrentPageName() : "";
    }
    // Counts over the whole trace and not since the last opening, so a second success in one test
    // makes the total 2. The first traced argument is 1 for a success and 0 for a failure.
    int Sounds(int success)
    {
        int count = 0;
        for (unsigned i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)) == "CConfirmBox::UnlockSound" &&
                Qorv::CallTrace::Arg(i, 0) == success)
                ++count;
        return count;
    }
    void Enter(const std::vector<int>& actions)
    {
        for (int action : actions)
            mpBox->HandleCodeAction(action);
    }

    TestConfirmBox* mpBox = nullptr;
    Qorv::Shell::Chunk* mpChunk = nullptr;
    SAnswer mAnswer;
    uint32_t muPauses = 0;
};

TEST_F(ConfirmBoxTest, EachKindShowsItsPageAndCallsItsCallbacksOnce)
{
    // The C callback runs for each kind here except the code page, and is told whether the box was
    // accepted. The Lua one depends on kind and answer: a cancelled confirmation skips it, a
    // cancelled message still runs it, and a cancelled notice does not.
    const struct
    {
        int miKind;
        const char* mpPage;
        bool mbAccept;
        int miLuaCalls;
        int miCCalls;
    } kCases[] = {
        {CConfirmBox::PAGE_CONFIRM, "confirm_dialog", true, 1, 1},
        {CConfirmBox::PAGE_CONFIRM, "confirm_dialog", false, 0, 1},
        {CConfirmBox::PAGE_MESSAGE, "message_dialog", false, 1, 1},
        {CConfirmBox::PAGE_NOTICE, "message_dialog", false, 0, 1},
        {CConfirmBox::PAGE_MP_END, "mp_end_dialog", true, 1, 1},
        {CConfirmBox::PAGE_OUT_OF_SLOTS, "out_of_slots", false, 0, 1},
        {CConfirmBox::PAGE_UNLOCK_ENTRY, "unlock_entry", true, 0, 0},
        {7, "Main", true, 1, 1}, // no page of its own: the shell stays where it is
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.miKind);
        mAnswer = SAnswer();
        ASSERT_EQ(0, QorvTest::RunScript("calls = 0"));
        // Back to the first page, so that a page left by the previous case cannot pass for this
        // one's. The last row, kind 7, expects to stay on this page.
        ASSERT_EQ(1, mpChunk->ResetToPage("Main"));
        Open(c.miKind);
        EXPECT_EQ(c.mpPage, Page());
        if (c.mbAccept)
            mpBox->HandleAccept();
        else
            mpBox->HandleCancel();
        EXPECT_EQ(std::to_string(c.miLuaCalls), QorvTest::GlobalText("calls"));
        EXPECT_EQ(c.miCCalls, mAnswer.miCalls);
        // Where no C call is expected the answer must still be the false it was reset to, as in
        // the code page's row, which is accepted but has a C count of 0.
        EXPECT_EQ(c.miCCalls && c.mbAccept, mAnswer.mbAccepted);
        EXPECT_EQ(c.mbAccept ? CConfirmBox::RESULT_ACCEPTED : CConfirmBox::RESULT_CANCELLED, mpBox->GetResult());
        if (c.miKind != CConfirmBox::PAGE_UNLOCK_ENTRY)
        {
            EXPECT_STREQ("", mpBox->GetConfirmLuaCallback()) << "cleared at every close but the code page's";
        }
        mpBox->SetActive(false);
        EXPECT_EQ(c.miCCalls, mAnswer.miCalls) << "closing a closed box calls nothing";
    }
}

TEST_F(ConfirmBoxTest, OpeningResetsTheResultAndTheLuaCallbackRunsInTheRememberedChunk)
{
    Open(CConfirmBox::PAGE_CONFIRM);
    mpBox->HandleCancel();
    Open(CConfirmBox::PAGE_CONFIRM);
    EXPECT_EQ(CConfirmBox::RESULT_NONE, mpBox->GetResult()) << "an owner sees only the second outcome";

    // Without a shell object of its own, so that closing leaves the current chunk alone.
    mpBox->SetShellObject(nullptr);
    // This chunk lives on the stack, so the test clears the current chunk again before it goes out
    // of scope.
    Qorv::Shell::Chunk other;
    Qorv::Shell::ShellState::SetCurrentChunk(&other);
    mpBox->SetConfirmCallbackChunk(mpChunk);
    mpBox->HandleAccept();
    EXPECT_EQ(mpChunk, gpChunkSeenByScript);
    EXPECT_EQ(&other, Qorv::Shell::ShellState::GetCurrentChunk()) << "the previous chunk comes back";
    EXPECT_EQ(nullptr, mpBox->GetConfirmCallbackChunk()) << "forgotten once used";

    // The remembered chunk was used up by the previous accept, so this opening has none.
    Open(CConfirmBox::PAGE_MESSAGE);
    mpBox->HandleAccept();
    EXPECT_EQ(&other, gpChunkSeenByScript) << "none remembered: the current chunk stays";
    Qorv::Shell::ShellState::SetCurrentChunk(nullptr);

    // Names are cut to 63 characters.
    mpBox->SetConfirmLuaCallback(std::string(70, 'f').c_str());
    EXPECT_EQ(std::string(63, 'f'), mpBox->GetConfirmLuaCallback());
}

TEST_F(ConfirmBoxTest, WhileOpenTheSimulationAndThePauseToggleStandAndThePointerCoversTheFrame)
{
    Qorv::Controls::PointerDevice* pointer = ProtoControls::GetController(0)->Pointer();
    ASSERT_NE(nullptr, pointer);
    // A rectangle unlike the full frame, so that both the change on opening and the return on
    // closing show.
    pointer->SetScreenParameters(10, 20, 300, 200);
    const unsigned locks = CLocalPlayer::GetLockTogglePause();
    Open(CConfirmBox::PAGE_CONFIRM);
    EXPECT_EQ(muPauses + 1, GameState::GetSimPauseRequestCount());
    EXPECT_EQ(locks + 1, CLocalPlayer::GetLockTogglePause());
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    int screen[4] = {};
    pointer->GetScreenParameters(&screen[0], &screen[1], &screen[2], &screen[3]);
    EXPECT_EQ((std::vector<int>{0, 0, static_cast<int>(width), static_cast<int>(height)}),
              std::vector<int>(screen, screen + 4));
    mpBox->HandleCancel();
    EXPECT_EQ(muPauses, GameState::GetSimPauseRequestCount());
    EXPECT_EQ(locks, CLocalPlayer::GetLockTogglePause());
    pointer->GetScreenParameters(&screen[0], &screen[1], &screen[2], &screen[3]);
    EXPECT_EQ((std::vector<int>{10, 20, 300, 200}), std::vector<int>(screen, screen + 4));
}

// Action ids for HandleCodeAction. The first four each add a character, kConfirm tries the code,
// and kBack takes the last character off or, with none left, closes the box.
constexpr int kUp = 64, kDown = 65, kLeft = 66, kRight = 67, kConfirm = 68, kBack = 69;

TEST_F(ConfirmBoxTest, ACodeOfTheTableUnlocksItsUnlockableAndAnyOtherFails)
{
    // The direction texts give the character each action adds. Code n belongs to unlockable n - 1,
    // so code 22 unlocks 21. Code 2 is empty, and codes 3 and 4 are equal to show which of them is
    // found.
    SetTexts({{"UNLOCK_CHAR_UP", "U"}, {"UNLOCK_CHAR_DOWN", "D"}, {"UNLOCK_CHAR_LEFT", "L"},
              {"UNLOCK_CHAR_RIGHT", "R"}, {"UNLOCK_CODE_1", "U"}, {"UNLOCK_CODE_2", ""},
              {"UNLOCK_CODE_3", "UDLR"}, {"UNLOCK_CODE_4", "UDLR"}, {"UNLOCK_CODE_22", "RRRRR"}});
    // Run again because SetUp's call came before these texts were loaded.
    ASSERT_EQ(0u, mpBox->_onInit());
    CInventoryManager& inventory = *CInventoryManager::Instance();

    Open(CConfirmBox::PAGE_UNLOCK_ENTRY);
    // "U" is the text of code 1, yet it is refused. A failed code closes the box just as a right
    // one does, with the failure sound.
    Enter({kUp, kConfirm});
    EXPECT_FALSE(mpBox->IsActive());
    EXPECT_FALSE(inventory.IsUnlockableUnlocked(0, true)) << "one character never matches";
    EXPECT_EQ(1, Sounds(0));

    Open(CConfirmBox::PAGE_UNLOCK_ENTRY);
    Enter({kUp, kDown, kLeft, kRight});
    EXPECT_EQ("UDLR", text(reinterpret_cast<const unsigned short*>(mpBox->GetEnteredCode())));
    Enter({kConfirm});
    EXPECT_TRUE(inventory.IsUnlockableUnlocked(2, true)) << "entry 3 unlocks unlockable 2";
    EXPECT_FALSE(inventory.IsUnlockableUnlocked(3, true)) << "the first equal entry wins";
    EXPECT_EQ(1, Sounds(1));

    Open(CConfirmBox::PAGE_UNLOCK_ENTRY);
    Enter({kRight, kRight, kRight, kRight, kRight, kRight});
    EXPECT_EQ(5u, mpBox->GetEnteredCount()) << "a sixth character is ignored";
    // Back cuts the five characters to four and Right makes them "RRRRR" again, which is code 22.
    // Had the sixth character been kept, the code would be one too long here.
    Enter({kBack, kRight, kConfirm});
    EXPECT_TRUE(inventory.IsUnlockableUnlocked(21, true));
    EXPECT_EQ(2, Sounds(1));
    EXPECT_EQ(0, mAnswer.miCalls) << "the code page calls no callback";
}

TEST_F(ConfirmBoxTest, BackOnAnEmptyCodeClosesWithoutSoundOrCallback)
{
    Open(CConfirmBox::PAGE_UNLOCK_ENTRY);
    // The first Back removes the one character and leaves the box open; the next finds nothing to
    // remove and closes it.
    Enter({kLeft, kBack});
    EXPECT_TRUE(mpBox->IsActive());
    EXPECT_EQ(0u, mpBox->GetEnteredCount());
    Enter({kBack});
    EXPECT_FALSE(mpBox->IsActive());
    EXPECT_EQ(0, Sounds(0) + Sounds(1));
    EXPECT_EQ(0, mAnswer.miCalls);
    EXPECT_EQ("0", QorvTest::GlobalText("calls"));
}

TEST_F(ConfirmBoxTest, TheMissionQuestionJoinsTheNameAndTheStartTextOnTwoLines)
{
    SetTexts({{"M_NAME", "Square"}, {"DIALOG_START_MISSION", "Start?"}});
    mpBox->SetConfirmMissionNameTag("M_NAME");
    EXPECT_EQ("Square\nStart?", text(mpBox->GetDialogText()));
    // This tag takes the place of the mission question, so none of "Square\nStart?" may be left in
    // the text.
    mpBox->SetConfirmStringTextTag("NO_SUCH_KEY");
    EXPECT_EQ("", text(mpBox->GetDialogText())) << "a missing key gives an empty text";
}

} // namespace
