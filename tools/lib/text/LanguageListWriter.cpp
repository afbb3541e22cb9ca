/*
 * Joins language codes into one string, putting the separator only before a code that follows
 * earlier text.
 */
#include "tools/lib/text/LanguageListWriter.h"

namespace Qorv {
namespace Tools {

std::string MakeLanguageList(const std::vector<std::string>& codes, char separator)
{
    std::string text;
    for (const std::string& code : codes)
    {
        if (!text.empty())
            text += separator;
        text += code;
    }
    return text;
}

} // namespace Tools
} // namespace Qorv
