/*
 * Fills a schedule entry from a process; a null process gives frequency and first parameter 0, and
 * muPhase stays untouched.
 */
#include "engine/ai/ProcessParameters.h"

#include "engine/ai/Process.h"

namespace Qorv {

void ProcessParameters::Set(Process* process, void* data)
{
    muFirstParameter = process ? process->GetFirstParameter() : 0;
    muFrequency = process ? process->GetFrequency() : 0;
    mpProcess = process;
    mpData = data;
    mfSinceLastRun = 0.0f;
    mfSinceScheduled = 0.0f;
}

} // namespace Qorv
