#include "engine/shell/Variable.h"

#include <cstring>

namespace Qorv {
namespace Shell {

namespace {

struct SVariable
{
    char macName[Variable::kNameSize];
    int miValue;
    unsigned short maText[Variable::kTextSize];
};

SVariable gaVariables[Variable::kMaxVariables];
unsigned int guVariableCount = 0;

struct SWatcher
{
    char macName[Variable::kNameSize];
    Variable::ChangeCallback mpfCallback;
    void* mpContext;
};

SWatcher gaWatchers[Variable::kMaxWatchers];
unsigned int guWatcherCount = 0;

void notifyWatchers(const char* name)
{
    for (unsigned int i = 0; i < guWatcherCount; ++i)
        if (std::strcmp(gaWatchers[i].macName, name) == 0)
            gaWatchers[i].mpfCallback(gaWatchers[i].mpContext);
}

SVariable* findVariable(const char* name)
{
    if (!name)
        return nullptr;
    for (unsigned int i = 0; i < guVariableCount; ++i)
        if (std::strcmp(gaVariables[i].macName, name) == 0)
            return &gaVariables[i];
    return nullptr;
}

SVariable* findOrAddVariable(const char* name)
{
    if (SVariable* found = findVariable(name))
        return found;
    if (!name || std::strlen(name) >= Variable::kNameSize || guVariableCount == Variable::kMaxVariables)
        return nullptr;
    SVariable& added = gaVariables[guVariableCount++];
    std::memset(&added, 0, sizeof(added));
    std::strcpy(added.macName, name);
    return &added;
}

} // namespace

void Variable::Init()
{
    guVariableCount = 0;
}

bool Variable::GetIntegerValue(const char* name, int& value)
{
    const SVariable* variable = findVariable(name);
    if (!variable)
        return false;
    value = variable->miValue;
    return true;
}

bool Variable::SetIntegerValue(const char* name, int value)
{
    SVariable* variable = findOrAddVariable(name);
    if (!variable)
        return false;
    variable->miValue = value;
    notifyWatchers(variable->macName);
    return true;
}

bool Variable::Watch(const char* name, ChangeCallback callback, void* context)
{
    if (!name || !callback || std::strlen(name) >= kNameSize || guWatcherCount == kMaxWatchers)
        return false;
    SWatcher& watcher = gaWatchers[guWatcherCount++];
    std::strcpy(watcher.macName, name);
    watcher.mpfCallback = callback;
    watcher.mpContext = context;
    return true;
}

void Variable::Unwatch(const char* name, ChangeCallback callback, void* context)
{
    for (unsigned int i = 0; name && i < guWatcherCount; ++i)
    {
        SWatcher& watcher = gaWatchers[i];
        if (watcher.mpfCallback != callback || watcher.mpContext != context || std::strcmp(watcher.macName, name) != 0)
            continue;
        for (unsigned int j = i + 1; j < guWatcherCount; ++j)
            gaWatchers[j - 1] = gaWatchers[j];
        --guWatcherCount;
        return;
    }
}

bool Variable::SetVariableStringValue(const char* name, const unsigned short* text)
{
    SVariable* variable = findOrAddVariable(name);
    if (!variable)
        return false;
    unsigned int length = 0;
    while (text && text[length] && length < kTextSize - 1)
    {
        variable->maText[length] = text[length];
        ++length;
    }
    variable->maText[length] = 0;
    return true;
}

const unsigned short* Variable::GetVariableStringValue(const char* name)
{
    const SVariable* variable = findVariable(name);
    return variable ? variable->maText : nullptr;
}

} // namespace Shell
} // namespace Qorv
