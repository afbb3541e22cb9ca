#pragma once
// A distraction (see CParamBlockBehavior_Distraction): each step asks the
// human to stand distracted, spreading it at the contagion depth over the
// block's radius. A hypnotisable human stays while the time runs and nothing
// has hurt it lately, or for good with "Last Forever"; otherwise the
// behaviour reports itself done. siNumDistractions counts the distractions
// started and not yet stopped; the main game mode plays the hypnosis music
// while it is above 0. Each behaviour remembers how many of its runs it
// counted, so a Stop without a Start, or a run purged from the schedule
// without a Stop, cannot leave the count off.
#include <cstdint>

#include "game/ai/AITimer.h"
#include "game/ai/behaviors/B_Base.h"

class CParamBlockBehavior_Distraction;

class B_Distraction : public B_Base
{
public:
    explicit B_Distraction(const CParamBlockBehavior_Distraction* block);
    ~B_Distraction() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    void Stop(Qorv::ProcessParameters& entry) override;
    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;
    const char* GetDebugText() const override { return "B_Distraction"; }

    // The generations the spread still reaches (the block's depth until a
    // spreading human sets it one lower).
    void SetContagionDepth(unsigned int depth) { muContagionDepth = depth; }
    uint32_t GetContagionDepth() const { return muContagionDepth; }
    const SAITimer& GetDurationTimer() const { return mDurationTimer; }

    static CRuntimeTypeInfo s_ClassInfo;
    static int32_t siNumDistractions;

private:
    const CParamBlockBehavior_Distraction* mpBlock; // not owned
    SAITimer mDurationTimer;
    uint32_t muContagionDepth;
    uint32_t muCountedRuns = 0;
};
