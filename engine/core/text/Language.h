#pragma once
// The current language: a three-letter code ("ENG" at start) that every
// localised path uses, and the console's own language setting.

namespace Qorv {

// Copies at most three characters and ends the code there.
void SetCurrentLanguage(const char* code);
const char* GetCurrentLanguage();

// Writes the console language's code and a terminator into out (4 bytes):
// English reads "BRI" for a title code beginning "RVKP", a language outside
// the table gives "".
void GetSystemLanguage(char* out);

} // namespace Qorv
