/*
 * Checks the current language code, the host settings for language, title and screen shape, the
 * error text buffers and the message dialog. An environment variable beats the settings file, and
 * a built-in value applies when neither gives a usable one. All of this is process-wide state, so
 * tests that change the settings clear their overrides, restore the environment variable and
 * detach their file before they end.
 */
#include "engine/core/text/Language.h"

#include "engine/core/system/MessageDialog.h"
#include "engine/core/text/ErrorFrameText.h"
#include "platform/HostConfig.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/io/DiscWriter.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace Qorv;

TEST(Language, CurrentLanguageKeepsThreeCharacters)
{
    // Longer names are cut to three characters, shorter ones are kept as they are.
    SetCurrentLanguage("SPANISH");
    EXPECT_STREQ("SPA", GetCurrentLanguage());
    SetCurrentLanguage("it");
    EXPECT_STREQ("it", GetCurrentLanguage());
    SetCurrentLanguage("ENG");
}

TEST(Language, ConsoleLanguageMapsToItsCode)
{
    struct
    {
        int language;
        const char* title;
        const char* code;
    } cases[] = {
        {1, "RVKP", "BRI"},  {1, "RVKE", "ENG"}, {0, "RVKP", "JPN"}, {3, nullptr, "FRE"},
        {6, nullptr, "DUT"}, {7, nullptr, ""},   {12, nullptr, ""},
    };
    for (const auto& c : cases)
    {
        Platform::ConfigSetLanguageOverride(c.language);
        Platform::ConfigSetTitleCodeOverride(c.title);
        // Filled with x so that an empty result must have been written, not left over. Four
        // characters hold a code and its terminator.
        char code[4] = "xxx";
        GetSystemLanguage(code);
        EXPECT_STREQ(c.code, code) << c.language;
    }
    // -1 and null take the overrides away again for later tests.
    Platform::ConfigSetLanguageOverride(-1);
    Platform::ConfigSetTitleCodeOverride(nullptr);
}

TEST(Language, TheHostSettingsChooseTheConsoleLanguage)
{
    DiscScratch scratch;
    Tools::WriteDiscFile(scratch.Root(), "settings.ini", std::string("# host\nlanguage = ger\ntitlecode=RVKP\n"));
    Platform::ConfigSetSettingsFile((scratch.Root() + "/settings.ini").c_str());
    const char* saved = std::getenv("QORV_LANGUAGE");
    // Copied before the variable is changed, because the pointer from getenv may not outlive
    // setenv or unsetenv. After that, saved only tells whether there was a value to restore.
    std::string savedValue = saved ? saved : "";
    unsetenv("QORV_LANGUAGE");
    EXPECT_EQ(2, Platform::ConfigGetLanguage());
    setenv("QORV_LANGUAGE", "5", 1);
    EXPECT_EQ(5, Platform::ConfigGetLanguage());
    // A value that names no language is passed over, and the file's "ger" counts again.
    setenv("QORV_LANGUAGE", "nonsense", 1);
    EXPECT_EQ(2, Platform::ConfigGetLanguage());
    char title[5];
    Platform::ConfigGetTitleCode(title);
    EXPECT_STREQ("RVKP", title);
    Platform::ConfigSetSettingsFile((scratch.Root() + "/missing.ini").c_str());
    unsetenv("QORV_LANGUAGE");
    // With no variable and no file the language falls back to 1.
    EXPECT_EQ(1, Platform::ConfigGetLanguage());
    if (saved)
        setenv("QORV_LANGUAGE", savedValue.c_str(), 1);
    Platform::ConfigSetSettingsFile(nullptr);
}

// A damaged settings file: its wrong lines are ignored, with one warning
// however often the settings are read.
TEST(Language, AGarbageSettingsFileIsNamedOnceAndItsWrongLinesIgnored)
{
    struct SCase
    {
        const char* name;
        std::string text;
        int language;
        const char* warning;
    };
    const SCase cases[] = {
        {"binary", std::string("\x7f" "ELF\0\1\2\n", 8) + "language = fre\n\xff\xfe", 3,
         "line 1 is not key = value, and 1 more lines are wrong; they are ignored"},
        {"language beyond the table", "language = 99\n", 1, "line 1 names no language; it is ignored"},
        {"unknown key", "# host\nlanguge = ger\n", 1, "line 2 names no setting; it is ignored"},
        {"short title code", "titlecode = AB\nlanguage = 4\n", 4,
         "line 1 is not a title code of four characters; it is ignored"},
    };
    const char* saved = std::getenv("QORV_LANGUAGE");
    const std::string savedValue = saved ? saved : "";
    // A language set in the environment would hide what the file gives.
    unsetenv("QORV_LANGUAGE");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DiscScratch scratch;
        Tools::WriteDiscFile(scratch.Root(), "settings.ini", c.text);
        const std::string path = scratch.Root() + "/settings.ini";
        Platform::ConfigSetSettingsFile(path.c_str());
        // Capturing starts before the first read. The file is then used for both language and
        // title, and exactly one warning may come of it.
        QorvTest::LogCapture log;
        EXPECT_EQ(c.language, Platform::ConfigGetLanguage());
        char title[5];
        Platform::ConfigGetTitleCode(title);
        // None of the files gives a valid title code, so each case ends with the default one.
        EXPECT_STREQ("QORV", title);
        EXPECT_EQ(std::vector<std::string>{"HostConfig: settings file \"" + path + "\": " + c.warning},
                  log.Texts(Qorv::Log::kWarning));
    }
    if (saved)
        setenv("QORV_LANGUAGE", savedValue.c_str(), 1);
    Platform::ConfigSetSettingsFile(nullptr);
}

TEST(Language, TheHostSettingsChooseTheScreenShape)
{
    DiscScratch scratch;
    Tools::WriteDiscFile(scratch.Root(), "settings.ini", std::string("aspect = 4:3\n"));
    Platform::ConfigSetSettingsFile((scratch.Root() + "/settings.ini").c_str());
    const char* saved = std::getenv("QORV_ASPECT");
    const std::string savedValue = saved ? saved : "";
    unsetenv("QORV_ASPECT");
    EXPECT_FALSE(Platform::ConfigIsWideScreen());
    setenv("QORV_ASPECT", "16:9", 1);
    EXPECT_TRUE(Platform::ConfigIsWideScreen()) << "the environment first";
    // The override beats even the environment, and null removes it, so that the variable counts
    // again.
    Platform::ConfigSetAspectOverride("4:3");
    EXPECT_FALSE(Platform::ConfigIsWideScreen()) << "the command line over both";
    Platform::ConfigSetAspectOverride(nullptr);
    EXPECT_TRUE(Platform::ConfigIsWideScreen()) << "cleared";
    Platform::ConfigSetSettingsFile((scratch.Root() + "/missing.ini").c_str());
    unsetenv("QORV_ASPECT");
    EXPECT_TRUE(Platform::ConfigIsWideScreen()) << "wide by default";
    if (saved)
        setenv("QORV_ASPECT", savedValue.c_str(), 1);
    Platform::ConfigSetSettingsFile(nullptr);
}

TEST(ErrorFrameText, CommitRotatesThroughThreeBuffers)
{
    // AddString appends to the buffer being filled; a commit marks that buffer ready and moves on
    // to the next.
    unsigned int first = ErrorFrameText::GetFillingBuffer();
    ErrorFrameText::AddString("disc ");
    ErrorFrameText::AddString("error");
    ErrorFrameText::CommitStrings();
    EXPECT_TRUE(ErrorFrameText::IsBufferReady(first));
    EXPECT_STREQ("disc error", ErrorFrameText::GetBufferText(first));
    std::string longText(2000, 'x');
    ErrorFrameText::AddString(longText.c_str());
    // 2000 characters do not fit: the text is cut so that the terminator still has room.
    EXPECT_EQ(ErrorFrameText::kBufferChars - 1,
              std::strlen(ErrorFrameText::GetBufferText(ErrorFrameText::GetFillingBuffer())));
    // With these two there have been three commits, so filling is back at the first buffer, which
    // must no longer count as ready.
    ErrorFrameText::CommitStrings();
    ErrorFrameText::CommitStrings();
    EXPECT_EQ(first, ErrorFrameText::GetFillingBuffer());
    EXPECT_FALSE(ErrorFrameText::IsBufferReady(first));
    // A factor of 0 is raised to 1.
    ErrorFrameText::SetTextScaleFactor(0);
    EXPECT_EQ(1, ErrorFrameText::GetTextScaleFactor());
    EXPECT_FALSE(ErrorFrameText::IsDisplayingError());
}

TEST(MessageDialog, IsInactiveOnThisHost)
{
    // No dialog can be shown here, so ShowMessage returns false and the last result reads 3.
    MessageDialog::Init(false);
    char text[] = "Save?";
    EXPECT_FALSE(MessageDialog::ShowMessage(text, true, true, false));
    EXPECT_EQ(3, MessageDialog::GetLastYesNoResult());
}
