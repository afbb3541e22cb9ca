/*
 * Checks the parser for a list of scenes, in which a [name] header opens a scene and "key = value"
 * lines describe it. A list is accepted as a whole or refused as a whole: after a failure it is
 * empty, and the error names the file, the line and the reason. Fixed limits on names, values and
 * the number of scenes lead to a refusal, never to a silent cut.
 */
#include "engine/core/text/SceneList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Passes the length along, so a NUL inside the text reaches the parser instead of ending it. The
// file name serves as the prefix of the error messages.
bool parse(Qorv::SceneList& list, const std::string& text)
{
    return list.Parse(text.data(), text.size(), "scenes.ini");
}

TEST(SceneList, ReadsEachScenesLevelIniLengthAndLine)
{
    const auto list = std::make_unique<Qorv::SceneList>();
    // Mixes the spellings that must be accepted: comment and blank lines, a CR before the line
    // end, and spaces around headers, keys and values or none at all.
    ASSERT_TRUE(parse(*list, "# the demo's scenes\n"
                             "[subtitles]\n"
                             "level = Startup.stream\r\n"
                             "frames=200\n"
                             "shows = the welcome, subtitled = twice # not a comment\n"
                             "\n"
                             "  [jet-pack_2]  \n"
                             "  level  =  Level2.stream  \n"
                             "ini = demo.ini\n"
                             "frames = 300\n"))
        << list->GetError();
    ASSERT_EQ(2u, list->GetCount());
    const Qorv::SSceneEntry& subtitles = list->Get(0);
    EXPECT_STREQ("subtitles", subtitles.mszName);
    EXPECT_STREQ("Startup.stream", subtitles.mszLevel);
    EXPECT_STREQ("", subtitles.mszIni);
    EXPECT_EQ(200, subtitles.miFrames);
    // A line is split at its first "=" only, and a # after the start of a line belongs to the
    // value.
    EXPECT_STREQ("the welcome, subtitled = twice # not a comment", subtitles.mszShows);
    const Qorv::SSceneEntry* jetpack = list->Find("jet-pack_2");
    ASSERT_NE(nullptr, jetpack);
    EXPECT_STREQ("Level2.stream", jetpack->mszLevel);
    EXPECT_STREQ("demo.ini", jetpack->mszIni);
    EXPECT_EQ(300, jetpack->miFrames);
    // A key that was not given reads as an empty string, not as null.
    EXPECT_STREQ("", jetpack->mszShows);
    // Only the whole name matches, not its beginning, and a null name finds nothing.
    EXPECT_EQ(nullptr, list->Find("jet"));
    EXPECT_EQ(nullptr, list->Find(nullptr));
}

TEST(SceneList, AMalformedListFailsWithTheFileLineAndReasonAndIsEmpty)
{
    // A missing key shows only when its scene ends, at the next header or the end of the text, so
    // it is reported at the line of the scene's own header. A repeated scene is reported at its
    // second header. The number with twenty digits must be refused, not wrapped into some other
    // frame count.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"[a]\nlevel = L\nframes = 1\n[a]\nlevel = L\nframes = 1\n", "scenes.ini:4: the scene is listed twice"},
        {"[a]\nframes = 10\n", "scenes.ini:1: the scene has no \"level\""},
        {"[a]\nlevel = L\n[b]\nlevel = L\nframes = 1\n", "scenes.ini:1: the scene has no \"frames\""},
        {"[a]\nlevel = L\n", "scenes.ini:1: the scene has no \"frames\""},
        {"[a]\nlevel = L\nframes = ten\n", "scenes.ini:3: \"frames\" is not a whole number above 0"},
        {"[a]\nlevel = L\nframes = 0\n", "scenes.ini:3: \"frames\" is not a whole number above 0"},
        {"[a]\nlevel = L\nframes = -5\n", "scenes.ini:3: \"frames\" is not a whole number above 0"},
        {"[a]\nlevel = L\nframes = 12x\n", "scenes.ini:3: \"frames\" is not a whole number above 0"},
        {"[a]\nlevel = L\nframes = 99999999999999999999\n", "scenes.ini:3: \"frames\" is not"},
        {"[a]\nlevel = L\nframes = 5\nframes = 6\n", "scenes.ini:4: \"frames\" given twice"},
        {"[a]\nlevel =\nframes = 5\n", "scenes.ini:2: \"level\" is empty"},
        {"[Jetpack]\n", "scenes.ini:1: a scene name is lower-case letters"},
        {"[]\n", "scenes.ini:1: a scene name is"},
        {"[a b]\n", "scenes.ini:1: a scene name is"},
        {"[a\n", "scenes.ini:1: a section header is \"[name]\""},
        {"level = L\n", "scenes.ini:1: a key before the first scene"},
        {"[a]\nlevel L\n", "scenes.ini:2: expected \"key = value\""},
        {"[a]\nspeed = 3\n", "scenes.ini:2: unknown key"},
        {"[a]\nlevel = L\nframes = 5\nshows = \0\n", "scenes.ini:4: the file is not text"},
    };
    // A NUL in the text: its length is the literal's.
    static const char kWithNul[] = "[a]\nlevel = L\nframes = 5\nshows = \0\n";
    const auto list = std::make_unique<Qorv::SceneList>();
    for (const auto& c : cases)
    {
        std::string text(c.text);
        // Building the string from the table stops at the NUL, so this case is rebuilt from the
        // array. sizeof counts the closing terminator too, hence the - 1.
        if (std::strstr(c.error, "not text"))
            text = std::string(kWithNul, sizeof kWithNul - 1);
        // A good list is parsed first, so the count of 0 below shows that a failed parse removes
        // old scenes. It also shows that the same object works again after a failure.
        ASSERT_TRUE(parse(*list, "[ok]\nlevel = L\nframes = 1\n"));
        EXPECT_FALSE(parse(*list, text)) << text;
        // Looks for the expected text inside the error, so a table entry may hold only the start
        // of the message.
        EXPECT_NE(std::string::npos, std::string(list->GetError()).find(c.error))
            << text << " gave " << list->GetError();
        EXPECT_EQ(0u, list->GetCount()) << text;
    }
}

TEST(SceneList, NamesAndValuesLongerThanTheirFieldsAreRefused)
{
    const auto list = std::make_unique<Qorv::SceneList>();
    // 32 letters are refused and 31 accepted, which fits a field of 32 characters with its
    // terminator.
    const std::string name(32, 'a');
    EXPECT_FALSE(parse(*list, "[" + name + "]\nlevel = L\nframes = 1\n"));
    EXPECT_TRUE(parse(*list, "[" + name.substr(1) + "]\nlevel = L\nframes = 1\n")) << list->GetError();
    EXPECT_FALSE(parse(*list, "[a]\nlevel = " + std::string(64, 'L') + "\nframes = 1\n"));
    EXPECT_NE(std::string::npos, std::string(list->GetError()).find("scenes.ini:2: the level name is too long"));
    EXPECT_FALSE(parse(*list, "[a]\nlevel = L\nframes = 1\nshows = " + std::string(200, 's') + "\n"));
    std::string many;
    // The <= writes one scene more than the limit. Each gets its own name, so the limit is what
    // fails and not the check for scenes listed twice.
    for (unsigned int i = 0; i <= Qorv::SceneList::kMaxScenes; ++i)
        many += "[s" + std::to_string(i) + "]\nlevel = L\nframes = 1\n";
    EXPECT_FALSE(parse(*list, many));
    EXPECT_NE(std::string::npos, std::string(list->GetError()).find("too many scenes"));
}

} // namespace
