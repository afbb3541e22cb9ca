// The "game" functions on level and game control, videos, cutscenes and
// conversations. Registered by LuaLibGame::Init in the table's order.
//
// Unlike the older functions of the table, these refuse a call that leaves off
// an argument that is not optional: a script error, not a silent no-op.
#include "framework/script/game/LuaLibGameMedia.h"

#include "framework/main/CScene.h"
#include "framework/main/Game.h"
#include "framework/main/IniParser.h"
#include "framework/media/CConversation.h"
#include "framework/media/CCutscene.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/VideoManager.h"
#include "framework/net/NetGame.h"
#include "framework/object/CLocatable.h"
#include "framework/script/CAgentLuaCall.h"
#include "framework/script/LuaArguments.h"
#include "framework/windows/CTextWindow.h"

#include "engine/core/math/Vector3.h"
#include "framework/hooks/ReadIniFile.h"
#include "platform/Log.h"

#include <lua.hpp>

#include <cstring>

namespace {

// Bounds the arrays in setConversationLineTimes. The conversation's name takes slot 0 there, so
// the tag and argument arrays hold one more, 33, while the array of times holds 32.
constexpr int kMaxLineTimes = 32;

// The cutscene playing now, or null.
CCutscene* playingCutscene()
{
    // The active cutscene may be one that has already ended, so the pointer alone does not prove
    // that something is playing. Both skip functions go through this test and do nothing on null.
    CCutscene* cutscene = CCutscene::GetActiveCutscene();
    return cutscene && !cutscene->CutsceneHasEnded() ? cutscene : nullptr;
}

// The returned number tells Lua how many values on top of its stack are results. It has to match
// the pushes in the function; here nothing is pushed, so it is 0.
int pauseGame(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, "pause_game", 1, 1, tags, args);
    Game::SetPause(LuaArgBool(args[0]));
    return 0;
}

int setNetGameStream(lua_State* state)
{
    NetGame::SetLevelStream(getOnlyTextArgument(state, "set_net_game_stream"));
    return 0;
}

int queueVideo(lua_State* state)
{
    // Two arguments are required and the third, the name of a completion function, may be left
    // off. The null and the two -1 values are fixed here, so a script cannot choose them.
    const void* tags[] = {LuaArgType_STRING, LuaArgType_FLOAT, LuaArgType_STRING};
    void* args[3];
    getRequiredArguments(state, "queue_video", 2, 3, tags, args);
    VideoManager::Queue(LuaArgText(args[0]), nullptr, LuaArgFloat(args[1]), LuaArgCompletionAgent(args[2]), -1, -1);
    return 0;
}

int cutscenePlay(lua_State* state)
{
    // The object may be null, in which case the call ends without an effect on any cutscene.
    if (auto* cutscene = getOnlyObjectArgument<CCutscene>(state, "cutscene_play"))
        cutscene->Play(true);
    return 0;
}

int cutsceneSkipToNextKeyframe(lua_State*)
{
    // Takes no argument from the script: the target is whichever cutscene is playing, and with
    // none playing the call does nothing.
    if (CCutscene* cutscene = playingCutscene())
        cutscene->SkipToNextKeyframe();
    return 0;
}

int cutsceneSkipToEnd(lua_State*)
{
    if (CCutscene* cutscene = playingCutscene())
        cutscene->EndCutscene(true);
    return 0;
}

int playConversation(lua_State* state)
{
    // Starts a conversation from the object itself, whereas trigger_conversation goes by name and
    // also passes a window, an advance type and a queue type.
    if (auto* conversation = getOnlyObjectArgument<CConversation>(state, "play_conversation"))
        ConversationManager::TriggerConversation(conversation);
    return 0;
}

// The window may be null: the conversation then shows no text.
int triggerConversation(lua_State* state)
{
    // Slots in order: conversation name, text window, advance type, queue type, a number, and an
    // optional last text. The casts below depend on this order, so a tag and its use must be
    // changed together.
    const void* tags[] = {LuaArgType_STRING, &CTextWindow::s_ClassInfo, LuaArgType_STRING,
                          LuaArgType_STRING, LuaArgType_FLOAT,          LuaArgType_STRING};
    void* args[6];
    getRequiredArguments(state, "trigger_conversation", 5, 6, tags, args);
    // An advance type of exactly "Sound", with that capital, ends the call before anything is
    // triggered. strcmp compares case, so "sound" goes on to GetAdvanceType.
    if (std::strcmp(LuaArgText(args[2]), "Sound") == 0)
        return 0;
    // The two types arrive as text and are turned into enum values by the manager's own lookups.
    // The casts do no range check on what those lookups return.
    ConversationManager::TriggerConversation(
        LuaArgText(args[0]), static_cast<CTextWindow*>(args[1]),
        static_cast<EConversationAdvanceType>(ConversationManager::GetAdvanceType(LuaArgText(args[2]))),
        static_cast<EConversationQueueType>(ConversationManager::GetQueueType(LuaArgText(args[3]))),
        LuaArgFloat(args[4]), LuaArgText(args[5]));
    return 0;
}

// Shares its manager call with skipConversation; the flag, false here and true there, is the whole
// difference between the two.
int advanceConversation(lua_State* state)
{
    ConversationManager::AdvanceConversation(getOnlyTextArgument(state, "advance_conversation"), false);
    return 0;
}

int skipConversation(lua_State* state)
{
    ConversationManager::AdvanceConversation(getOnlyTextArgument(state, "skip_conversation"), true);
    return 0;
}

int clearConversationQueue(lua_State*)
{
    ConversationManager::ClearConversationQueue();
    return 0;
}

int abortConversation(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, "abort_conversation", 1, 1, tags, args);
    // The flag picks between two manager calls: true aborts the running conversation, false kills
    // it. Neither branch is a no-op, so passing false still acts on the conversation.
    if (LuaArgBool(args[0]))
        ConversationManager::AbortConversation();
    else
        ConversationManager::KillConversation();
    return 0;
}

// Without a name, -1: no conversation is asked for.
int getCurrentConversationLine(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING};
    void* args[1];
    getRequiredArguments(state, "get_current_conversation_line", 0, 1, tags, args);
    // The running conversation is compared by pointer with the one found under the name. A known
    // conversation that is not the current one therefore gives -1, just as an unknown name does.
    // The tests run left to right, so the lookup is skipped when no name was given or nothing is
    // running.
    CConversation* running = ConversationManager::GetCurrentConversation();
    const bool named = args[0] && running && ConversationManager::GetConversationByName(LuaArgText(args[0])) == running;
    lua_pushnumber(state, named ? static_cast<lua_Number>(running->GetCurrentLine()) : -1.0);
    return 1;
}

// Arguments past the 32nd time are ignored.
int setConversationLineTimes(lua_State* state)
{
    const void* tags[kMaxLineTimes + 1];
    void* args[kMaxLineTimes + 1];
    tags[0] = LuaArgType_STRING;
    // Slot 0 is the name and slots 1 to 32 are times, so the loop starts at 1 and includes
    // kMaxLineTimes.
    for (int i = 1; i <= kMaxLineTimes; ++i)
        tags[i] = LuaArgType_FLOAT;
    getRequiredArguments(state, "set_conversation_line_times", 2, kMaxLineTimes + 1, tags, args);
    CConversation* conversation = ConversationManager::GetConversationByName(LuaArgText(args[0]));
    if (!conversation)
        return 0;
    float times[kMaxLineTimes];
    unsigned int count = 0;
    // A null slot marks the end of the given times. With a name and three times, slots 1 to 3 are
    // filled and slot 4 is null, so count ends at 3. The bound is tested first: after 32 times the
    // loop stops without reading args[33], which is past the end of the array.
    while (count < kMaxLineTimes && args[count + 1])
    {
        times[count] = LuaArgFloat(args[count + 1]);
        ++count;
    }
    // The pointer refers to a local array that is gone once this function returns; count says how
    // many of its entries were filled, and the rest are uninitialized.
    conversation->SetLineTimes(count, times);
    return 0;
}

int setConversationLineScript(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "set_conversation_line_script", 2, 2, tags, args);
    // The conversation is looked up before the agent is created, so an unknown name allocates
    // nothing. The agent is built from the function's name and the conversation's name, and is not
    // kept or deleted here after it is handed over.
    if (CConversation* conversation = ConversationManager::GetConversationByName(LuaArgText(args[0])))
        conversation->SetLineAdvanceAgent(new CAgentLuaCall(LuaArgText(args[1]), LuaArgText(args[0])));
    return 0;
}

int conversationSubtitlesEnable(lua_State* state)
{
    const void* tags[] = {LuaArgType_BOOL};
    void* args[1];
    getRequiredArguments(state, "conversation_subtitles_enable", 1, 1, tags, args);
    ConversationManager::EnableSubtitles(LuaArgBool(args[0]));
    return 0;
}

int conversationSubtitlesAreEnabled(lua_State* state)
{
    lua_pushboolean(state, ConversationManager::SubtitlesAreEnabled());
    return 1;
}

int conversationHideText(lua_State*)
{
    // Acts on the current conversation whatever its name; with none running there is no window to
    // hide.
    if (CConversation* running = ConversationManager::GetCurrentConversation())
        running->HideTextWindow();
    return 0;
}

int attachConversation(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, &CLocatable::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "attach_conversation", 2, 2, tags, args);
    // A null object is skipped here, so this function cannot be used to detach a conversation by
    // passing nothing to attach to.
    if (args[1])
        ConversationManager::AttachConversationTo(LuaArgText(args[0]), static_cast<CLocatable*>(args[1]));
    return 0;
}

int setConversationLocation(lua_State* state)
{
    const void* tags[] = {LuaArgType_STRING, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[4];
    getRequiredArguments(state, "set_conversation_location", 4, 4, tags, args);
    // The three numbers are taken as x, y and z in that order.
    const Qorv::Vector3 location(LuaArgFloat(args[1]), LuaArgFloat(args[2]), LuaArgFloat(args[3]));
    ConversationManager::SetConversationLocation(LuaArgText(args[0]), location);
    return 0;
}

// The scene this run plays ("" for the whole game): a level's set-up leaves
// the story to the scene's own function.
int getSceneName(lua_State* state)
{
    lua_pushstring(state, CScene::GetName());
    return 1;
}

// Whether a player may be at the keyboard, mouse or controllers: a menu that
// would play by itself gives such a player time to read it.
int isAttended(lua_State* state)
{
    lua_pushboolean(state, Game::IsAttended() ? 1 : 0);
    return 1;
}

int getLastParsedIniFile(lua_State* state)
{
    lua_pushstring(state, g_szLastParsedIniFile);
    return 1;
}

// True when a disc path climbs out of the disc: absolute, or with "..".
bool leavesTheDisc(const char* path)
{
    // A leading slash of either kind makes the path absolute. On an empty string this reads the
    // terminator and the loop below does not run, so the result is false.
    if (path[0] == '/' || path[0] == '\\')
        return true;
    // Walks the path one part at a time, with both slashes as separators. "a/../b" gives "a", then
    // "..", and is refused. "a..b/c" gives a part of four characters and "..." one of three, so
    // neither is mistaken for a climb.
    for (const char* part = path; *part;)
    {
        const size_t length = std::strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return true;
        part += length;
        // Steps over the separator only if there is one; at the terminator the pointer must stay
        // put, or the loop would read past the string. Doubled slashes just give an empty part.
        if (*part)
            ++part;
    }
    return false;
}

// The name is a disc path: the disc refuses absolute paths and "..". A file
// that does not parse is reported by the reader.
int loadIniFile(lua_State* state)
{
    const char* name = getOnlyTextArgument(state, "load_ini_file");
    if (!name)
        return 0;
    // The check comes before the reader is called, so a refused path is never handed to it. The
    // refusal is a logged warning and not a script error: the script carries on.
    if (leavesTheDisc(name))
        Qorv::Log::Warning("LuaLibGame",
                           "load_ini_file: \"%s\" is refused: a disc path is not absolute and has no "
                           "\"..\"",
                           name);
    else
        ReadIniFile(name, false);
    return 0;
}

} // namespace

namespace LuaLibGameMedia {

// A function above can be reached from scripts through its row here. The script name is also
// written out in the function for its argument check, so renaming one means changing both. The
// header's extern declaration gives this const array external linkage; without it the array would
// be private to this source file.
const LuaLibGame::SFunction kFunctions[] = {
    {"get_last_parsed_ini_file", getLastParsedIniFile, LuaLibGame::kSectionGameControl},
    {"load_ini_file", loadIniFile, LuaLibGame::kSectionGameControl},
    {"get_scene_name", getSceneName, LuaLibGame::kSectionGameControl},
    {"is_attended", isAttended, LuaLibGame::kSectionGameControl},
    {"pause_game", pauseGame, LuaLibGame::kSectionGameControl},
    {"set_net_game_stream", setNetGameStream, LuaLibGame::kSectionVideo},
    {"queue_video", queueVideo, LuaLibGame::kSectionVideo},
    {"cutscene_play", cutscenePlay, LuaLibGame::kSectionCutscenes},
    {"cutscene_skip_to_next_keyframe", cutsceneSkipToNextKeyframe, LuaLibGame::kSectionCutscenes},
    {"cutscene_skip_to_end", cutsceneSkipToEnd, LuaLibGame::kSectionCutscenes},
    {"play_conversation", playConversation, LuaLibGame::kSectionCutscenes},
    {"trigger_conversation", triggerConversation, LuaLibGame::kSectionCutscenes},
    {"advance_conversation", advanceConversation, LuaLibGame::kSectionCutscenes},
    {"skip_conversation", skipConversation, LuaLibGame::kSectionCutscenes},
    {"clear_conversation_queue", clearConversationQueue, LuaLibGame::kSectionCutscenes},
    {"abort_conversation", abortConversation, LuaLibGame::kSectionCutscenes},
    {"get_current_conversation_line", getCurrentConversationLine, LuaLibGame::kSectionCutscenes},
    {"set_conversation_line_times", setConversationLineTimes, LuaLibGame::kSectionCutscenes},
    {"set_conversation_line_script", setConversationLineScript, LuaLibGame::kSectionCutscenes},
    {"conversation_subtitles_enable", conversationSubtitlesEnable, LuaLibGame::kSectionCutscenes},
    {"conversation_subtitles_are_enabled", conversationSubtitlesAreEnabled, LuaLibGame::kSectionCutscenes},
    {"conversation_hide_text", conversationHideText, LuaLibGame::kSectionCutscenes},
    {"attach_conversation", attachConversation, LuaLibGame::kSectionCutscenes},
    {"set_conversation_location", setConversationLocation, LuaLibGame::kSectionCutscenes},
};

// Computed from the array, so adding or removing a row needs no second edit. It must stay in this
// source file, since the header declares the array without a size.
const unsigned int kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

} // namespace LuaLibGameMedia
