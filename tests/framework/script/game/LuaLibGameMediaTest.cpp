// The "game" script functions on conversations, videos, cutscenes and game
// control, called from script against the real conversation manager.
#include "framework/media/CConversation.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/VideoManager.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/state/GameState.h"
#include "tests/framework/media/ConversationTestSupport.h"

#include <lua.hpp>

#include "tests/framework/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace QorvTest;

namespace {

// Drives conversations, videos and the pause state from Lua and checks the result in the static
// managers. The fixture adds the script state and the game library to the conversation fixture,
// and tests load their conversations by name and line count. Triggering only queues a
// conversation, so tests run frames before they expect it to be current and then advance time in
// milliseconds, while scripts give line times in seconds. Finishing scripts are read from
// ConversationScriptCalls(), whereas line scripts run as real Lua functions.
class LuaLibGameMediaTest : public ConversationTest
{
protected:
    // The conversation fixture comes first and the library last, since LuaLibGame::Init needs the
    // script state that Lua::Init creates.
    void SetUp() override
    {
        ConversationTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
    }
    // Closes the script state before the conversation fixture, the reverse of SetUp.
    void TearDown() override
    {
        Lua::Shutdown();
        ConversationTest::TearDown();
    }
    static int Run(const std::string& text) { return QorvTest::RunScript(text); }
    static std::string Global(const char* name) { return QorvTest::GlobalText(name); }
    static std::string Value(const std::string& text) { return QorvTest::ScriptValue(text); }
};

TEST_F(LuaLibGameMediaTest, MissingAndWrongTypedArgumentsAreScriptErrors)
{
    // Talk is loaded so that the calls naming it fail because of their arguments. An unknown name
    // would not be an error at all.
    Load({{"Talk", 2}});
    const char* calls[] = {
        "game.queue_video()",
        "game.queue_video('intro')",
        "game.queue_video('intro', 'soon')",
        "game.queue_video(7, -1)",
        "game.queue_video('intro', -1, 3)",
        "game.cutscene_play()",
        "game.cutscene_play(true)",
        "game.play_conversation({})",
        "game.trigger_conversation('Talk', 'Win', 'Timed', 'Push_Back')",
        "game.trigger_conversation('Talk', nil, 'Timed', 'Push_Back', 0.5)",
        "game.trigger_conversation('Talk', 'Win', 1, 'Push_Back', 0.5)",
        "game.trigger_conversation('Talk', 'Win', 'Timed', 'Push_Back', 'half')",
        "game.advance_conversation()",
        "game.skip_conversation(false)",
        "game.abort_conversation()",
        "game.abort_conversation(1)",
        "game.get_current_conversation_line(true)",
        "game.set_conversation_line_times('Talk')",
        "game.set_conversation_line_times('Talk', 1, 'x')",
        "game.set_conversation_line_script('Talk')",
        "game.conversation_subtitles_enable('yes')",
        "game.attach_conversation('Talk')",
        "game.attach_conversation('Talk', true)",
        "game.set_conversation_location('Talk', 1, 2)",
        "game.pause_game(0)",
        "game.set_net_game_stream()",
    };
    for (const char* call : calls)
        EXPECT_NE(0, Run(call)) << call;
    // A refused call must not have done half its work, such as starting the conversation or the
    // video before it reached the bad argument.
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_FALSE(VideoManager::IsPlaying());
}

TEST_F(LuaLibGameMediaTest, NamesOfNoObjectDoNothing)
{
    Load({{"Talk", 2}});
    // The list also holds calls that name nothing, such as skipping a cutscene when none was
    // started, and calls with a real conversation. What matters for each is that the script goes
    // on without an error.
    const char* calls[] = {
        "game.cutscene_play('Nobody')",
        "game.cutscene_skip_to_next_keyframe()",
        "game.cutscene_skip_to_end()",
        "game.play_conversation('Nobody')",
        "game.attach_conversation('Talk', 'Nobody')",
        "game.set_conversation_line_times('Nobody', 1)",
        "game.set_conversation_line_script('Nobody', 'f')",
        "game.advance_conversation('Nobody')",
        "game.conversation_hide_text()",
        "game.debug_overlay_print('x', 1)",
        "game.object_set_material_color('x', 1, 2, 3)",
        "game.set_conversation_location('Talk', 1, 2, 3)",
        "game.set_net_game_stream('Level2.stream')",
    };
    for (const char* call : calls)
        EXPECT_EQ(0, Run(call)) << call;
    // Line numbers count from one, and -1 stands for no current conversation.
    EXPECT_EQ("-1", Value("v = game.get_current_conversation_line()"));
    EXPECT_EQ(0u, ConversationManager::GetQueueCount());
}

TEST_F(LuaLibGameMediaTest, TriggeredConversationRunsItsLinesAndReportsTheCurrentOne)
{
    CConversation* talk = Load({{"Talk", 2}})[0];
    // Talk has two lines, so the two times of 9 belong to no line and must be ignored. The
    // function on_line starts its list with an empty text because the global is still nil at the
    // first call.
    ASSERT_EQ(0, Run("function on_line(name) lines = (lines or '') .. name .. ',' end "
                     "game.set_conversation_line_times('Talk', 0.1, 0.2, 9, 9) "
                     "game.set_conversation_line_script('Talk', 'on_line') "
                     "game.trigger_conversation('Talk', 'NoWindow', 'Timed', 'Push_Back', 0.5, 'talk_done')"));
    Frame();
    Frame();
    ASSERT_EQ(talk, ConversationManager::GetCurrentConversation());
    EXPECT_EQ(nullptr, talk->GetSubtitleWindow()); // a name of no window shows no text
    EXPECT_EQ("1", Value("v = game.get_current_conversation_line('Talk')"));
    // Asking for another name gives -1 even though a conversation is running.
    EXPECT_EQ("-1", Value("v = game.get_current_conversation_line('Other')"));
    // The first line lasts 0.1 seconds, or 100 milliseconds: at 99 it is still current, and one
    // more millisecond moves on to the second.
    Advance(99);
    EXPECT_EQ(1u, talk->GetCurrentLine());
    Advance(1);
    EXPECT_EQ("2", Value("v = game.get_current_conversation_line('Talk')"));
    // One script name was given for two lines, so on_line has run once by now, with the
    // conversation's name as its argument.
    EXPECT_EQ("Talk,", Global("lines"));
    // The second line's 0.2 seconds end the conversation, which then calls the finishing script
    // exactly once.
    Advance(200);
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_EQ(std::vector<std::string>{"talk_done"}, ConversationScriptCalls());
}

TEST_F(LuaLibGameMediaTest, TriggerBySoundDoesNothingAndAnUnknownQueueTypeQueuesNothing)
{
    CConversation* talk = Load({{"Talk", 2}})[0];
    // The arguments are valid and the script succeeds, yet the 'Sound' way of advancing starts
    // nothing.
    ASSERT_EQ(0, Run("game.trigger_conversation('Talk', 'Win', 'Sound', 'Push_Back', 0.5)"));
    Frame();
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    // The advance type is applied before the queue type matters, so 'Sideways' keeps Talk out of
    // the queue but leaves it set to advance by script.
    ASSERT_EQ(0, Run("game.trigger_conversation('Talk', 'Win', 'Script', 'Sideways', 0.5)"));
    Frame();
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_EQ(0u, ConversationManager::GetQueueCount());
    EXPECT_EQ(kConversationAdvanceScript, talk->GetAdvanceType()); // the settings still applied
}

TEST_F(LuaLibGameMediaTest, AbortLetsTheLineFinishWhileKillEndsAtOnce)
{
    CConversation* talk = Load({{"Talk", 3}})[0];
    // Kept in a variable because both halves must begin from the same state: three lines of one
    // second each, with a finishing script.
    const std::string start = "game.set_conversation_line_times('Talk', 1, 1, 1) "
                              "game.trigger_conversation('Talk', 'Win', 'Timed', 'Interrupt', 0.5, 'talk_done')";
    ASSERT_EQ(0, Run(start));
    Frame();
    Frame();
    ASSERT_EQ(talk, ConversationManager::GetCurrentConversation());
    // With true the conversation outlives the call and the next frame. It ends after the 1000
    // milliseconds of its first line, without playing the other two.
    ASSERT_EQ(0, Run("game.abort_conversation(true)"));
    Frame();
    EXPECT_EQ(talk, ConversationManager::GetCurrentConversation()) << "the current line finishes";
    Advance(1000);
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_EQ(std::vector<std::string>{"talk_done"}, ConversationScriptCalls());

    // Empties the record, or the second comparison would find talk_done twice.
    ConversationScriptCalls().clear();
    ASSERT_EQ(0, Run(start));
    Frame();
    Frame();
    ASSERT_EQ(talk, ConversationManager::GetCurrentConversation());
    // With false the conversation is gone when the call returns, with no frame in between, and the
    // finishing script has run all the same.
    ASSERT_EQ(0, Run("game.abort_conversation(false)"));
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    EXPECT_EQ(std::vector<std::string>{"talk_done"}, ConversationScriptCalls());
}

TEST_F(LuaLibGameMediaTest, SkipQueueAndSubtitleFunctions)
{
    CConversation* talk = Load({{"Talk", 3}, {"Next", 1}})[0];
    // Both triggers run in one script with no frame between them, so both are still waiting and
    // the count is 2.
    ASSERT_EQ(0, Run("game.trigger_conversation('Talk', 'Win', 'Timed', 'Push_Back', 0.5) "
                     "game.trigger_conversation('Next', 'Win', 'Timed', 'Push_Back', 0.5)"));
    EXPECT_EQ(2u, ConversationManager::GetQueueCount());
    ASSERT_EQ(0, Run("game.clear_conversation_queue()"));
    EXPECT_EQ(0u, ConversationManager::GetQueueCount());

    ASSERT_EQ(0, Run("game.set_conversation_line_times('Talk', 1, 1, 1) "
                     "game.trigger_conversation('Talk', 'Win', 'Timed', 'Push_Back', 0.5)"));
    Frame();
    Frame();
    ASSERT_EQ(talk, ConversationManager::GetCurrentConversation());
    // The name has to match the current conversation: 'Other' is ignored, so the two calls
    // together move on by one line, from 1 to 2.
    ASSERT_EQ(0, Run("game.skip_conversation('Other') game.skip_conversation('Talk')"));
    EXPECT_EQ(2u, talk->GetCurrentLine());
    // Advancing takes effect at once as well, without a frame or any elapsed time.
    ASSERT_EQ(0, Run("game.advance_conversation('Talk')"));
    EXPECT_EQ(3u, talk->GetCurrentLine());

    EXPECT_EQ("true", Value("v = game.conversation_subtitles_are_enabled()"));
    // Setting and reading happen in one script, and the manager is asked afterwards to show that
    // the flag is its own and not a copy in the library.
    EXPECT_EQ("false",
              Value("game.conversation_subtitles_enable(false) v = game.conversation_subtitles_are_enabled()"));
    EXPECT_FALSE(ConversationManager::SubtitlesAreEnabled());
}

TEST_F(LuaLibGameMediaTest, GameControlFunctions)
{
    ASSERT_EQ(0, Run("game.pause_game(true)"));
    EXPECT_TRUE(GameState::IsPaused());
    // The pause state is static, so it is switched back off here rather than left for later tests.
    ASSERT_EQ(0, Run("game.pause_game(false)"));
    EXPECT_FALSE(GameState::IsPaused());
    // Flushing first means that IsPlaying can only be true because of the clip queued below. The
    // flush at the end keeps that clip from reaching other tests.
    VideoManager::Flush();
    ASSERT_EQ(0, Run("game.queue_video('clip', -1, 'clip_done')"));
    EXPECT_TRUE(VideoManager::IsPlaying()); // queued
    VideoManager::Flush();
}

} // namespace
