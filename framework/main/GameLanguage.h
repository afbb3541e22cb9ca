#pragma once
// The languages this build supports and the best of them for the console's
// language. The list comes from the built-in block "LanguageIdentifierStrings",
// else from "languages.dat" on device 0, else it is "ENG" alone.

namespace Qorv {
class Status;
}

class GameLanguage
{
public:
    static constexpr unsigned int kMaxLanguages = 5;
    static constexpr unsigned int kMaxFileSize = 300;
    static constexpr unsigned int kBlockSize = 20;

    static void Init();
    // Writes the console's code when supported, else the first supported code (4 bytes).
    static void GetBestSupportedLanguage(char* code);

    static unsigned int GetNumSupportedLanguages() { return suNumSupportedLanguages; }
    static const char* GetSupportedLanguage(unsigned int index);

    // Codes separated by any of | , ; : / \ _ blank CR LF; pieces of exactly three
    // characters count, up to five. No code at all is a failure (empty list).
    static void _parseLanguageBuffer(char* text, unsigned int length, Qorv::Status* status);
    static void _parseLanguageInjectedBlock(Qorv::Status* status);
    static void _parseLanguageFile(const char* path, Qorv::Status* status);

private:
    static char saszSupportedLanguages[kMaxLanguages][4];
    static unsigned int suNumSupportedLanguages;
};
