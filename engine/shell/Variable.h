#pragma once
// Named shell variables shared by menus and game code.

namespace Qorv {
namespace Shell {

class Variable
{
public:
    static constexpr unsigned int kMaxVariables = 128;
    static constexpr unsigned int kNameSize = 32;  // characters with the terminator
    static constexpr unsigned int kTextSize = 256; // UCS-2 characters with the terminator

    // Forgets every variable.
    static void Init();

    // False when no variable of that name exists; value is then untouched.
    static bool GetIntegerValue(const char* name, int& value);
    // Creates the variable when needed; false when the name is null, too long or the table is full.
    // Every watcher of the name is then told, in the order they were added.
    static bool SetIntegerValue(const char* name, int value);
    // Calls callback(context) after each integer change of the named variable
    // (whether or not it exists yet). Watchers outlive Init. False when the
    // name is null or too long, or kMaxWatchers are taken.
    using ChangeCallback = void (*)(void* context);
    static constexpr unsigned int kMaxWatchers = 16;
    static bool Watch(const char* name, ChangeCallback callback, void* context);
    static void Unwatch(const char* name, ChangeCallback callback, void* context);
    // Copies at most kTextSize - 1 characters; same failures as SetIntegerValue.
    static bool SetVariableStringValue(const char* name, const unsigned short* text);
    // The variable's text, or null when it does not exist.
    static const unsigned short* GetVariableStringValue(const char* name);
};

} // namespace Shell
} // namespace Qorv
