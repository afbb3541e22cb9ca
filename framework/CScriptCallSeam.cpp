/*
 * Forwards script calls to the installed caller; a null name never reaches it.
 */
#include "framework/CScriptCallSeam.h"

CScriptCallSeam::Caller CScriptCallSeam::spCaller = nullptr;

int CScriptCallSeam::Call(const char* name, const SArg* args, int count)
{
    if (!spCaller || !name)
        return kStatusNotFound;
    return spCaller(name, args, count);
}
