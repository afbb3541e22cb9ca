#pragma once
// A bombing run: an AI human runs along the navigation mesh to the block's
// target waypoint, plants a bomb where its path ends and is done. Without a
// mesh or a reachable target the path is empty from the start, so the bomb
// goes down where the human stands. One bomb per behaviour, also across
// restarts.
#include <cstdint>

#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOidAIHuman;
class CParamBlockBehavior_Bomber;
class CPathfinder;

class B_Bomber : public B_Base
{
public:
    explicit B_Bomber(const CParamBlockBehavior_Bomber* block);
    ~B_Bomber() override;
    B_Bomber(const B_Bomber&) = delete;
    B_Bomber& operator=(const B_Bomber&) = delete;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_Bomber"; }

    const CParamBlockBehavior_Bomber* GetBlock() const { return mpBlock; }
    const CPathfinder& GetPathfinder() const { return *mpPathfinder; }
    bool IsBombRequested() const { return (muFlags & kFlagBombRequested) != 0; }

private:
    static constexpr uint8_t kFlagBombRequested = 0x80;

    void _begin(CGameOidAIHuman& human);
    void _step(CGameOidAIHuman& human);

    const CParamBlockBehavior_Bomber* mpBlock; // not owned
    A_MoveSmart mMover;
    CPathfinder* mpPathfinder; // owned
    uint8_t muFlags = 0;
};
