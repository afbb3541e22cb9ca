/*
 * Answers the language, screen shape and title code by going through sources in a fixed order: an
 * override set in the process, an environment variable, a line of the settings file, then a
 * built-in default. The overrides and the file path sit in one mutex-guarded object. Each getter
 * copies what it needs under the lock and releases it before it reads the file, because the file
 * helpers take the same non-recursive mutex. File contents are not cached, so an edit shows at the
 * next call that gets as far as the file.
 */
#include "platform/HostConfig.h"

#include "platform/Log.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace Qorv {
namespace Platform {

namespace {

// The index is the language number handed to callers, so the order is fixed, and the literal 7 in
// _parseLanguage must match the number of codes.
const char* const kLanguageCodes[] = {"JPN", "ENG", "GER", "FRE", "SPA", "ITA", "DUT"};
constexpr int kEnglish = 1;

struct SConfig
{
    std::mutex mutex;
    int languageOverride = -1;
    std::string titleOverride;
    std::string aspectOverride;
    std::string settingsFile;
    std::string reported; // the path and text whose problems were logged
};

SConfig& _config()
{
    // Allocated once and never freed, so it stays usable while static objects are being destroyed.
    static SConfig* config = new SConfig;
    return *config;
}

std::string _trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    // For empty or blank text both searches give npos, so testing begin alone is enough.
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::string _settingsPath()
{
    std::lock_guard<std::mutex> lock(_config().mutex);
    if (!_config().settingsFile.empty())
        return _config().settingsFile;
    // A variable that is set but empty counts as unset, here and for HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/qorv/settings.ini";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/qorv/settings.ini";
    return std::string();
}

// A language number or code; -1 when the text names none.
int _parseLanguage(const std::string& text)
{
    if (text.empty())
        return -1;
    // A minus sign is no digit, so a negative number never reaches strtol. "7" fails the bound and
    // "2x" fails the end check; both give -1.
    if (std::isdigit(static_cast<unsigned char>(text[0])))
    {
        // Only a number of the table: another would index past it.
        char* end = nullptr;
        const long number = std::strtol(text.c_str(), &end, 10);
        return *end == '\0' && number < 7 ? static_cast<int>(number) : -1;
    }
    for (int i = 0; i < 7; ++i)
    {
        // The size test turns away longer text such as "ENGLISH", whose first three letters would
        // match.
        if (strncasecmp(text.c_str(), kLanguageCodes[i], 3) == 0 && text.size() == 3)
            return i;
    }
    return -1;
}

// What is wrong with one line of the settings file, "" when nothing.
std::string _lineProblem(const std::string& line)
{
    const std::string text = _trim(line);
    if (text.empty() || text[0] == '#' || text[0] == ';')
        return std::string();
    const size_t eq = text.find('=');
    // C string calls stop at a NUL byte, so a line that holds one is refused whole.
    if (eq == std::string::npos || text.find('\0') != std::string::npos)
        return "is not key = value";
    const std::string key = _trim(text.substr(0, eq)), value = _trim(text.substr(eq + 1));
    if (key == "language")
        return _parseLanguage(value) < 0 ? "names no language" : std::string();
    if (key == "aspect")
        return value == "16:9" || value == "4:3" ? std::string() : "is neither 16:9 nor 4:3";
    if (key == "titlecode")
        return value.size() == 4 ? std::string() : "is not a title code of four characters";
    return "names no setting";
}

// Logs the first problem of a settings file (and how many more) once for
// each text: every setting read goes through the file again.
void _reportProblems(const std::string& path, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(_config().mutex);
        // Compares path and text in place instead of joining them on every read. The length test
        // must come first: compare throws when its start lies past the end of the string.
        if (_config().reported.size() == path.size() + 1 + text.size() &&
            _config().reported.compare(0, path.size(), path) == 0 &&
            _config().reported.compare(path.size() + 1, std::string::npos, text) == 0)
            return;
        // Stored before the logging below, so another thread that reads the same text meanwhile
        // stays quiet.
        _config().reported = path + '\n' + text;
    }
    unsigned int number = 0, problems = 0, first = 0;
    std::string what;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        const std::string problem = _lineProblem(text.substr(start, end - start));
        // The postfix increment tests the old count, so only the first problem is kept while all
        // are counted.
        if (!problem.empty() && problems++ == 0)
        {
            first = number;
            what = problem;
        }
        start = end + 1;
    }
    if (problems == 1)
        Log::Warning("HostConfig", "settings file \"%s\": line %u %s; it is ignored", path.c_str(), first, what.c_str());
    else if (problems > 1)
        Log::Warning("HostConfig", "settings file \"%s\": line %u %s, and %u more lines are wrong; they are ignored",
                     path.c_str(), first, what.c_str(), problems - 1);
}

// The value of "key = value" in the settings file, "" when absent or wrong.
std::string _setting(const char* key)
{
    std::string path = _settingsPath();
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string();
    // A settings file is a few lines: more than this is not one.
    constexpr size_t kMaxBytes = 65536;
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while (text.size() < kMaxBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    if (text.size() > kMaxBytes)
        text.resize(kMaxBytes);
    _reportProblems(path, text);
    std::string value;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        // Blank and comment lines have no problem either, hence the extra tests: "#language=ENG"
        // gets this far, but its key is "#language" and matches nothing. When a key appears twice,
        // the last valid line wins.
        if (_lineProblem(line).empty() && eq != std::string::npos && _trim(line.substr(0, eq)) == key)
            value = _trim(line.substr(eq + 1));
        start = end + 1;
    }
    return value;
}

} // namespace

int ConfigGetLanguage()
{
    {
        std::lock_guard<std::mutex> lock(_config().mutex);
        if (_config().languageOverride >= 0)
            return _config().languageOverride;
    }
    const char* env = std::getenv("QORV_LANGUAGE");
    // A variable that names no language gives -1 and falls through to the file.
    int language = _parseLanguage(env ? _trim(env) : std::string());
    if (language < 0)
        language = _parseLanguage(_setting("language"));
    return language < 0 ? kEnglish : language;
}

bool ConfigIsWideScreen()
{
    std::string aspect;
    {
        std::lock_guard<std::mutex> lock(_config().mutex);
        aspect = _config().aspectOverride;
    }
    if (aspect.empty())
    {
        const char* env = std::getenv("QORV_ASPECT");
        // A variable with any text ends the search here, even if it names no known shape.
        aspect = env && *env ? _trim(env) : _setting("aspect");
    }
    return aspect != "4:3";
}

void ConfigGetTitleCode(char out[5])
{
    std::string code;
    {
        std::lock_guard<std::mutex> lock(_config().mutex);
        code = _config().titleOverride;
    }
    if (code.empty())
    {
        const char* env = std::getenv("QORV_TITLE_CODE");
        code = env ? _trim(env) : _setting("titlecode");
    }
    if (code.empty())
        code = "QORV";
    // Override and environment text is not checked for length, so the buffer size cuts it: "ABCDE"
    // becomes "ABCD".
    std::snprintf(out, 5, "%s", code.c_str());
}

void ConfigSetLanguageOverride(int language)
{
    std::lock_guard<std::mutex> lock(_config().mutex);
    // The getter tests for zero or more, so every negative value clears the override.
    _config().languageOverride = language;
}

void ConfigSetTitleCodeOverride(const char* code)
{
    std::lock_guard<std::mutex> lock(_config().mutex);
    _config().titleOverride = code ? code : "";
}

void ConfigSetAspectOverride(const char* aspect)
{
    std::lock_guard<std::mutex> lock(_config().mutex);
    _config().aspectOverride = aspect ? aspect : "";
}

void ConfigSetSettingsFile(const char* path)
{
    std::lock_guard<std::mutex> lock(_config().mutex);
    _config().settingsFile = path ? path : "";
    // Forgetting the last report lets the problems of the same file be logged again after this
    // call.
    _config().reported.clear();
}

} // namespace Platform
} // namespace Qorv
