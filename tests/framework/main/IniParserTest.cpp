/*
 * Checks the ini parser together with the sections that describe its keys. A ParamSection ties
 * each key to a caller's variable and stores the default at once; the parser then looks up
 * sections and keys in the text and writes the values through those pointers. The tests cover
 * accepted syntax, the exact warning for each kind of bad text, size limits, ownership of strings,
 * the platform's display settings and a round trip with the tools' writer.
 */
#include "framework/main/IniParser.h"

#include "framework/main/IniParamsPlatform.h"
#include "framework/main/ParamSection.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/text/IniWriter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// A section with one key of every kind, and a parser that knows it.
struct SIniFixture
{
    // The numbers match the parameters added below: four here and one for the other section.
    ParamSection section{4};
    ParamSection other{1};
    // Declared after the sections it points to, so it is destroyed before them.
    IniParser parser{nullptr};
    unsigned int count = 0;
    bool flag = false;
    unsigned int flagInt = 0;
    char* text = nullptr;
    unsigned int otherValue = 0;

    SIniFixture()
    {
        section.setName("QEX");
        section.addUIntParam("count", &count, 5, 0, 10);
        section.addBoolParam("flag", &flag, true);
        section.addBoolParam("flagint", &flagInt, 7);
        section.addStringParam("text", &text, "default");
        // This section is never given a name; the tests reach it as [Parameters].
        other.addUIntParam("value", &otherValue, 1, 0, 100);
        parser.addSection(&section);
        parser.addSection(&other);
    }
    bool Parse(const std::string& ini) { return parser.parseText(ini.data(), static_cast<unsigned int>(ini.size())); }
};

} // namespace

TEST(IniParser, AddingParametersStoresTheirDefaults)
{
    SIniFixture ini;
    EXPECT_EQ(5u, ini.count);
    EXPECT_TRUE(ini.flag);
    // The default 7 is stored as 1: a bool kept in an unsigned int is reduced to 0 or 1.
    EXPECT_EQ(1u, ini.flagInt);
    EXPECT_STREQ("default", ini.text);
}

TEST(IniParser, ReadsSectionsKeysAndValuesInAnyLetterCase)
{
    SIniFixture ini;
    // Inside quotes the '=', the '#' and the line break belong to the value, while the unquoted 42
    // ends before its comment.
    EXPECT_TRUE(ini.Parse("# settings\n[qex]\nCOUNT = 7\nFlag = FALSE\nflagint=TRUE\n"
                          "text = \"a b = # c\nnext\"\n[Parameters]\nvalue=42 # a note\n"));
    EXPECT_EQ(7u, ini.count);
    EXPECT_FALSE(ini.flag);
    EXPECT_EQ(1u, ini.flagInt);
    EXPECT_STREQ("a b = # c\nnext", ini.text);
    EXPECT_EQ(42u, ini.otherValue);
}

TEST(IniParser, ValuesEndAtACommentAndKeysMayTouchTheirValues)
{
    SIniFixture ini;
    EXPECT_TRUE(ini.Parse("[QEX]\ntext=word#note\ncount=3\n"));
    // The '#' ends an unquoted value even with no space before it.
    EXPECT_STREQ("word", ini.text);
    EXPECT_EQ(3u, ini.count);
}

TEST(IniParser, BadTextFailsTheParse)
{
    // Each failure logs one warning with the line and column where it stopped.
    const struct
    {
        // The column counts the characters read on that line. For "count = 1" the word count has
        // been read, giving 1:5. A missing value is noticed after the line break, so "count ="
        // reports 3:0.
        const char* text;
        const char* warning;
    } cases[] = {
        {"", "ini text:1:0: the file is empty"},
        {"count = 1\n", "ini text:1:5: expecting '['"},
        {"[QEX\ncount = 1\n", "ini text:2:5: section [QEX without its ']'"},
        {"[]\n", "ini text:1:2: a section header without its name"},
        {"[Nowhere]\nx = 1\n", "ini text:1:9: unknown section [Nowhere]"},
        {"[QEX]\ncount = 11\n", "ini text:2:10: \"11\" is not a value of key \"count\""},
        {"[QEX]\ncount = ten\n", "ini text:2:11: \"ten\" is not a value of key \"count\""},
        {"[QEX]\ncount = -1\n", "ini text:2:10: \"-1\" is not a value of key \"count\""},
        {"[QEX]\ncount = 9abc\n", "ini text:2:12: \"9abc\" is not a value of key \"count\""},
        {"[QEX]\nflagint = maybe\n", "ini text:2:15: \"maybe\" is not a value of key \"flagint\""},
        {"[QEX]\nflag = 1\n", "ini text:2:8: \"1\" is not a value of key \"flag\""},
        {"[QEX]\ncount 3\n", "ini text:2:7: key \"count\" is not followed by '='"},
        {"[QEX]\nunknown = 1\nstray\n", "ini text:4:0: key \"stray\" is not followed by '='"},
        {"[QEX]\ncount =\n", "ini text:3:0: key \"count\" has no value"},
        {"[QEX]\ncount = [\n", "ini text:2:9: key \"count\" has no value"},
    };
    for (const auto& c : cases)
    {
        // A new fixture for each case, so values stored by an earlier one cannot matter.
        SIniFixture ini;
        QorvTest::LogCapture log;
        EXPECT_FALSE(ini.Parse(c.text)) << c.text;
        // Compared with a list of one, so a second warning would fail as well.
        EXPECT_EQ(std::vector<std::string>{std::string("IniParser: ") + c.warning}, log.Texts(Qorv::Log::kWarning))
            << c.text;
    }
}

TEST(IniParser, UnsignedValuesSpanTheWholeWordAndNoMore)
{
    ParamSection section{1};
    unsigned int value = 0;
    section.setName("QEX");
    section.addUIntParam("value", &value, 1, 0, 0xFFFFFFFFu);
    IniParser parser{nullptr};
    parser.addSection(&section);
    // 4294967295 is 0xFFFFFFFF, the largest value that fits and also the upper limit given above.
    const std::string largest = "[QEX]\nvalue = 4294967295\n";
    EXPECT_TRUE(parser.parseText(largest.data(), static_cast<unsigned int>(largest.size())));
    EXPECT_EQ(0xFFFFFFFFu, value);
    const std::string wrapped = "[QEX]\nvalue = 4294967296\n"; // would wrap to 0
    EXPECT_FALSE(parser.parseText(wrapped.data(), static_cast<unsigned int>(wrapped.size())));
    // The refused text leaves the value from the first parse in place.
    EXPECT_EQ(0xFFFFFFFFu, value);
}

TEST(IniParser, UnknownKeysAreSkippedWithTheirValues)
{
    SIniFixture ini;
    // The skipped value holds '=' and brackets, which must not be taken for a key or a section
    // header. The closing comment shows that a section may end without another key.
    EXPECT_TRUE(ini.Parse("[QEX]\nunknown = \"anything = [ ]\"\ncount = 2\n# only a comment\n"));
    EXPECT_EQ(2u, ini.count);
}

TEST(IniParser, AFailedParseKeepsWhatWasSetBeforeTheFailure)
{
    SIniFixture ini;
    EXPECT_FALSE(ini.Parse("[QEX]\ncount = 4\nflag = maybe\ntext = never\n"));
    // Values are stored as they are read: count is already 4 when flag fails, and text is never
    // reached.
    EXPECT_EQ(4u, ini.count);
    EXPECT_STREQ("default", ini.text);
}

TEST(IniParser, ATokenOver254CharactersFailsTheParseAndStoresNothingOfIt)
{
    SIniFixture ini;
    // 254 characters is the longest token accepted.
    const std::string longest(254, 'v');
    EXPECT_TRUE(ini.Parse("[QEX]\ntext = " + longest + "\n"));
    EXPECT_EQ(longest, ini.text);
    // One character too many, a long quoted text, and a quoted text cut exactly before "count =
    // 1". If parsing went on after the cut, that rest would set count to 1.
    for (const std::string& value : {std::string(255, 'w'), "\"" + std::string(300, 'q') + "\"",
                                     // the cut-off rest of a quoted text must not read as a key
                                     "\"" + std::string(254, 'q') + "count = 1\""})
    {
        SIniFixture fresh;
        EXPECT_FALSE(fresh.Parse("[QEX]\ntext = " + value + "\ncount = 2\n")) << value;
        EXPECT_STREQ("default", fresh.text);
        // Still the default 5, so neither the cut-off rest nor the following "count = 2" was used.
        EXPECT_EQ(5u, fresh.count);
    }
}

TEST(IniParser, FilesAreReadFromTheDiscUnder4096Bytes)
{
    DiscScratch disc;
    disc.Write("first.ini", std::string("[QEX]\ncount = 1\ntext = one\n"));
    disc.Write("second.ini", std::string("[qex]\nflag = false\n"));
    // 6 characters of header, 4089 of '#' and a line break make exactly 4096 bytes, the first size
    // refused.
    std::string big = "[QEX]\n" + std::string(4096 - 6 - 1, '#') + "\n";
    disc.Write("big.ini", big);
    // The two lines take 14 bytes and the spaces 4081, giving 4095, the largest size accepted.
    disc.Write("justunder.ini", "[QEX]\ncount=8\n" + std::string(4095 - 14, ' '));
    disc.Mount();
    SIniFixture ini;
    EXPECT_TRUE(ini.parser.parse("first.ini"));
    EXPECT_TRUE(ini.parser.parse("SECOND.INI"));
    // The second file sets flag alone, so count and text from the first one remain. Its name was
    // also found in another letter case.
    EXPECT_EQ(1u, ini.count);
    EXPECT_FALSE(ini.flag);
    EXPECT_STREQ("one", ini.text);
    EXPECT_FALSE(ini.parser.parse("big.ini"));
    EXPECT_FALSE(ini.parser.parse("missing.ini"));
    EXPECT_TRUE(ini.parser.parse("justunder.ini"));
    EXPECT_EQ(8u, ini.count);
}

TEST(IniParser, DestroyingASectionClearsTheStringsItOwned)
{
    char* text = nullptr;
    char owned[] = "mine";
    char* untouched = owned;
    {
        ParamSection section(2);
        section.addStringParam("a", &text, "copy");
        // A null default stores nothing, so the pointer keeps the caller's array and the section
        // owns no string for it.
        section.addStringParam("b", &untouched, nullptr);
        EXPECT_STREQ("copy", text);
        EXPECT_EQ(owned, untouched);
    }
    // The section freed its copy and nulled the variable, so no dangling pointer is left; the
    // caller's array below is not touched.
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(owned, untouched);
}

TEST(IniParamsPlatform, ModesMatchInAnyLetterCaseAndUnknownNamesChangeNothing)
{
    g_iVideoMode = 2;
    giDitherMode = 1;
    gbDitherDebug = false;
    SPlatformInitData data;
    ParamSection section(4);
    // The three steps depend on their order: Initialize fills the section and the defaults in
    // data, the parse replaces the texts, and PostProcess turns them into the global settings.
    IniParamsPlatform_Initialize(&section, &data);
    EXPECT_STREQ("16_565", data.mpszVideoMode);
    EXPECT_STREQ("on", data.mpszDitherMode);
    EXPECT_STREQ("-4 0 -3 1 2 -2 3 -1 -3 1 -4 0 3 -1 2 -2", data.mpszDitherMat);
    IniParser parser(nullptr);
    parser.addSection(&section);
    std::string text = "[PARAMETERS]\nvideomode = 24bit\ndithermode = DYNAMIC\nditherstartdebug = true\n";
    EXPECT_TRUE(parser.parseText(text.data(), static_cast<unsigned int>(text.size())));
    IniParamsPlatform_PostProcess(&data);
    // The name 24bit leaves the mode at the 2 set above, while DYNAMIC moves the dither mode from
    // 1 to -1.
    EXPECT_EQ(2, g_iVideoMode);
    EXPECT_EQ(-1, giDitherMode);
    EXPECT_TRUE(gbDitherDebug);
    // A bool takes true or false as a word; the number 1 is refused.
    std::string bad = "[PARAMETERS]\nditherstartdebug = 1\n";
    EXPECT_FALSE(parser.parseText(bad.data(), static_cast<unsigned int>(bad.size())));
    // Both functions have to accept null pointers.
    IniParamsPlatform_Initialize(nullptr, nullptr);
    IniParamsPlatform_PostProcess(nullptr);
    // These are globals, so they are put back to zero for the tests that follow.
    g_iVideoMode = giDitherMode = 0;
    gbDitherDebug = false;
}

TEST(IniParser, ReadsBackWhatTheIniWriterWrites)
{
    Qorv::Tools::IniWriter writer;
    writer.Comment("written by the tools").Section("QEX").Value("count", 9u).Value("flag", false);
    // The text has spaces, '=', '#' and brackets, so it survives the trip only if the writer
    // quotes it in the way the parser reads. The 77 goes to the unnamed section.
    writer.Value("text", std::string("two words = # [x]")).Section("PARAMETERS").Value("value", 77u);
    SIniFixture ini;
    EXPECT_TRUE(ini.Parse(writer.Text()));
    EXPECT_EQ(9u, ini.count);
    EXPECT_FALSE(ini.flag);
    EXPECT_STREQ("two words = # [x]", ini.text);
    EXPECT_EQ(77u, ini.otherValue);
}
