#pragma once
// Behaviours and behaviour blocks for AI actor tests: each behaviour answers
// the selection's questions as told and records its starts and runs; each
// block makes one such behaviour per call and counts the calls.
#include <string>
#include <vector>

#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

namespace QorvTest {

struct SBehaviorAnswers
{
    bool mbCanSwitchFrom = false;
    bool mbCanSwitchFromForInvestigate = false;
    bool mbFinishedUponSwitchingFrom = false;
    bool mbCanSwitchFromAsDefault = true;
};

class RecordingBehavior : public B_Base
{
public:
    explicit RecordingBehavior(const char* name, const SBehaviorAnswers& answers = SBehaviorAnswers())
        : B_Base(GameAIProcess::DefaultAIProcessParameters()), mName(name), mAnswers(answers)
    {}
    uint32_t Execute(Qorv::ProcessParameters&, float) override
    {
        ++miRuns;
        return 0;
    }
    void Start(Qorv::ProcessParameters&) override { ++miStarts; }
    const char* GetDebugText() const override { return mName.c_str(); }
    bool CanSwitchFrom() override { return mAnswers.mbCanSwitchFrom; }
    bool CanSwitchFromForInvestigate() override { return mAnswers.mbCanSwitchFromForInvestigate; }
    bool FinishedUponSwitchingFrom() override { return mAnswers.mbFinishedUponSwitchingFrom; }
    bool CanSwitchFromAsDefault() override { return mAnswers.mbCanSwitchFromAsDefault; }

    std::string mName;
    SBehaviorAnswers mAnswers;
    int miRuns = 0;
    int miStarts = 0;
};

class RecordingBehaviorBlock : public CParamBlockBehavior_Base
{
public:
    explicit RecordingBehaviorBlock(const char* name, const SBehaviorAnswers& answers = SBehaviorAnswers())
        : mName(name), mAnswers(answers)
    {}
    B_Base* MakeBehavior() const override
    {
        ++miMade;
        mpLast = new RecordingBehavior(mName.c_str(), mAnswers);
        return mpLast;
    }
    std::string mName;
    SBehaviorAnswers mAnswers;
    mutable int miMade = 0;
    mutable RecordingBehavior* mpLast = nullptr; // the last made, while someone holds it
};

} // namespace QorvTest
