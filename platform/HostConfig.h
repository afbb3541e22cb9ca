#pragma once
// System configuration from the host: the QORV_LANGUAGE and QORV_TITLE_CODE
// environment variables, else the "language" and "titlecode" lines of the
// settings file ($XDG_CONFIG_HOME/qorv/settings.ini, or ~/.config/...), else
// English and the title code "QORV". A language is a console language number
// (0 Japanese ... 6 Dutch) or one of the codes JPN ENG GER FRE SPA ITA DUT.

namespace Qorv {
namespace Platform {

int ConfigGetLanguage();
// The screen's shape: the override, else QORV_ASPECT, else the "aspect" line
// of the settings file; "16:9" (the default) is wide, "4:3" standard. Anything
// else is wide.
bool ConfigIsWideScreen();
// Writes the four-character title code and a terminator.
void ConfigGetTitleCode(char out[5]);

// Test and host seams: override the language (-1 clears), the title code
// (null clears), the screen's shape ("16:9" or "4:3"; null clears) and the
// settings file (null restores the default path).
void ConfigSetLanguageOverride(int language);
void ConfigSetTitleCodeOverride(const char* code);
void ConfigSetAspectOverride(const char* aspect);
void ConfigSetSettingsFile(const char* path);

} // namespace Platform
} // namespace Qorv
