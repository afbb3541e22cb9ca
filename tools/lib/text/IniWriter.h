#pragma once
// Settings files in the engine's ini syntax: "[section]" headers and
// "key = value" lines; values with blanks or the characters [ ] = # are quoted.
#include <string>

namespace Qorv {
namespace Tools {

class IniWriter
{
public:
    IniWriter& Section(const std::string& name);
    IniWriter& Value(const std::string& key, const std::string& value);
    // A text literal is text (without this it would convert to bool).
    IniWriter& Value(const std::string& key, const char* value) { return Value(key, std::string(value)); }
    IniWriter& Value(const std::string& key, unsigned int value);
    IniWriter& Value(const std::string& key, bool value);
    IniWriter& Comment(const std::string& text);

    const std::string& Text() const { return mText; }

private:
    std::string mText;
};

} // namespace Tools
} // namespace Qorv
