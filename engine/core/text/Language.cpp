/*
 * Keeps the current language code in a four-byte buffer and, separately, translates the console's
 * language number into a code. Reading the system language does not change the current one.
 */
#include "engine/core/text/Language.h"

#include "platform/HostConfig.h"

#include <cstring>

namespace Qorv {

namespace {

struct SLanguageMapping
{
    const char* code;
    int consoleLanguage;
};

const SLanguageMapping saLanguageMapping[] = {
    {"JPN", 0}, {"ENG", 1}, {"GER", 2}, {"FRE", 3}, {"SPA", 4}, {"ITA", 5}, {"DUT", 6},
};

char sszCurrentLanguage[4] = "ENG";

} // namespace

void SetCurrentLanguage(const char* code)
{
    if (!code)
        return;
    std::strncpy(sszCurrentLanguage, code, 3);
    // strncpy writes no terminator when three or more characters are given, so it is set here:
    // "ENGLISH" becomes "ENG".
    sszCurrentLanguage[3] = '\0';
}

const char* GetCurrentLanguage()
{
    return sszCurrentLanguage;
}

void GetSystemLanguage(char* out)
{
    int language = Platform::ConfigGetLanguage();
    out[0] = '\0';
    // English is settled before the table because the title code chooses between two codes for it.
    if (language == 1)
    {
        char title[5];
        Platform::ConfigGetTitleCode(title);
        std::strcpy(out, std::strncmp(title, "RVKP", 4) == 0 ? "BRI" : "ENG");
        return;
    }
    for (const SLanguageMapping& mapping : saLanguageMapping)
    {
        if (mapping.consoleLanguage == language)
            std::strcpy(out, mapping.code);
    }
}

} // namespace Qorv
