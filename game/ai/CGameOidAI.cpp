#include "game/ai/CGameOidAI.h"

#include "engine/core/system/CallTrace.h"
#include "platform/Log.h"

void CGameOidAI::SetDebugBehavior()
{
    static bool sbReported = false;
    if (!sbReported)
    {
        sbReported = true;
        Qorv::Log::Info("AI", "the debug behaviour is not built yet: a debug request drives no actor");
    }
    Qorv::CallTrace::Record("CGameOidAI::SetDebugBehavior");
}
