/*
 * Appends ini lines to one growing string, returning the writer so calls can be chained. Numbers
 * and bools become text first and then take the string overload's path.
 */
#include "tools/lib/text/IniWriter.h"

namespace Qorv {
namespace Tools {

IniWriter& IniWriter::Section(const std::string& name)
{
    mText += "[" + name + "]\n";
    return *this;
}

IniWriter& IniWriter::Value(const std::string& key, const std::string& value)
{
    // An empty value is quoted too, so something visible follows the equals sign.
    bool quote = value.empty() || value.find_first_of(" \t\r\n[]=#") != std::string::npos;
    mText += key + " = " + (quote ? "\"" + value + "\"" : value) + "\n";
    return *this;
}

IniWriter& IniWriter::Value(const std::string& key, unsigned int value)
{
    return Value(key, std::to_string(value));
}

IniWriter& IniWriter::Value(const std::string& key, bool value)
{
    return Value(key, std::string(value ? "true" : "false"));
}

IniWriter& IniWriter::Comment(const std::string& text)
{
    mText += "# " + text + "\n";
    return *this;
}

} // namespace Tools
} // namespace Qorv
