#include "game/ai/GameAIProcess.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/P_Default.h"
#include "game/ai/behaviors/B_Default.h"

namespace {

constexpr uint32_t kAIProcessWeight = 250;

// The record's phase is left at 0: the scheduler draws every entry's phase
// when it takes the entry in, and nothing reads the record's. Drawing it here
// would shift the default generator by whichever actor happens to come first.
Qorv::ProcessParameters makeRecord(uint32_t frequency)
{
    Qorv::ProcessParameters record;
    record.muFirstParameter = kAIProcessWeight;
    record.muFrequency = frequency;
    return record;
}

} // namespace

const Qorv::ProcessParameters& GameAIProcess::DefaultAIProcessParameters()
{
    static const Qorv::ProcessParameters sRecord = makeRecord(3);
    return sRecord;
}

const Qorv::ProcessParameters& GameAIProcess::PerceiveAIProcessParameters()
{
    static const Qorv::ProcessParameters sRecord = makeRecord(3);
    return sRecord;
}

const Qorv::ProcessParameters& GameAIProcess::FastAIProcessParameters()
{
    static const Qorv::ProcessParameters sRecord = makeRecord(1);
    return sRecord;
}

P_Default& GameAIProcess::Perceive::Default()
{
    static P_Default sDefault;
    return sDefault;
}

B_Default& GameAIProcess::Behavior::Default()
{
    static B_Default sDefault;
    return sDefault;
}
