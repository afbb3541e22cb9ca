#include "framework/event/CScriptCallSeam.h"

CScriptCallSeam::Caller CScriptCallSeam::spCaller = nullptr;

int CScriptCallSeam::Call(const char* name, const SArg* args, int count)
{
    if (!name)
        return kStatusNotFound;
    return spCaller ? spCaller(name, args, count) : Lua::CallWithArgs(name, args, count);
}
