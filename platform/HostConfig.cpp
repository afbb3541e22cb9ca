#include "platform/HostConfig.h"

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

const char* const kLanguageCodes[] = {"JPN", "ENG", "GER", "FRE", "SPA", "ITA", "DUT"};
constexpr int kEnglish = 1;

struct SConfig
{
    std::mutex mutex;
    int languageOverride = -1;
    std::string titleOverride;
    std::string settingsFile;
};

SConfig& _config()
{
    static SConfig* config = new SConfig;
    return *config;
}

std::string _trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::string _settingsPath()
{
    std::lock_guard<std::mutex> lock(_config().mutex);
    if (!_config().settingsFile.empty())
        return _config().settingsFile;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/qorv/settings.ini";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/qorv/settings.ini";
    return std::string();
}

// The value of "key = value" in the settings file, "" when absent.
std::string _setting(const char* key)
{
    std::string path = _settingsPath();
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (!file)
        return std::string();
    std::string value;
    char line[256];
    while (std::fgets(line, sizeof line, file))
    {
        std::string text(line);
        size_t eq = text.find('=');
        if (eq != std::string::npos && _trim(text.substr(0, eq)) == key)
            value = _trim(text.substr(eq + 1));
    }
    std::fclose(file);
    return value;
}

// A language number or code; -1 when the text names none.
int _parseLanguage(const std::string& text)
{
    if (text.empty())
        return -1;
    if (std::isdigit(static_cast<unsigned char>(text[0])))
        return std::atoi(text.c_str());
    for (int i = 0; i < 7; ++i)
    {
        if (strncasecmp(text.c_str(), kLanguageCodes[i], 3) == 0 && text.size() == 3)
            return i;
    }
    return -1;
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
    int language = _parseLanguage(env ? _trim(env) : std::string());
    if (language < 0)
        language = _parseLanguage(_setting("language"));
    return language < 0 ? kEnglish : language;
}

bool ConfigIsWideScreen()
{
    const char* env = std::getenv("QORV_ASPECT");
    const std::string aspect = env && *env ? _trim(env) : _setting("aspect");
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
    std::snprintf(out, 5, "%s", code.c_str());
}

void ConfigSetLanguageOverride(int language)
{
    std::lock_guard<std::mutex> lock(_config().mutex);
    _config().languageOverride = language;
}

void ConfigSetTitleCodeOverride(const char* code)
{
    std::lock_guard<std::mutex> lock(_config().mutex);
    _config().titleOverride = code ? code : "";
}

void ConfigSetSettingsFile(const char* path)
{
    std::lock_guard<std::mutex> lock(_config().mutex);
    _config().settingsFile = path ? path : "";
}

} // namespace Platform
} // namespace Qorv
