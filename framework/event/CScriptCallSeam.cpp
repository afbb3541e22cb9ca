/*
 * Passes a script call to the installed caller, or else to the default one, and returns its status
 * unchanged.
 */
#include "framework/event/CScriptCallSeam.h"

CScriptCallSeam::Caller CScriptCallSeam::spCaller = nullptr;
CScriptCallSeam::Caller CScriptCallSeam::spDefaultCaller = nullptr;

int CScriptCallSeam::Call(const char* name, const SArg* args, int count)
{
    if (!name)
        return kStatusNotFound;
    if (spCaller)
        return spCaller(name, args, count);
    return spDefaultCaller ? spDefaultCaller(name, args, count) : kStatusNotFound;
}
