#pragma once
// The supported-language list: three-letter codes joined by a separator, read
// from the built-in block or from a file on the disc.

namespace Qorv {

constexpr unsigned int kLanguageCodeLength = 3;
// What the tools and the built-in block write between codes.
constexpr char kLanguageListSeparator = '|';
// Every character a reader takes as the end of a code.
constexpr char kLanguageListSeparators[] = "|,;:/\\_ \r\n";
constexpr char kLanguageListBlockName[] = "LanguageIdentifierStrings";
constexpr char kLanguageListFileName[] = "languages.dat";

} // namespace Qorv
