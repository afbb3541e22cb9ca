#pragma once
// The supported-language list ("languages.dat" and the built-in block's text):
// three-letter codes joined by a separator.
#include "engine/core/text/LanguageListFormat.h"

#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

std::string MakeLanguageList(const std::vector<std::string>& codes, char separator = kLanguageListSeparator);

} // namespace Tools
} // namespace Qorv
