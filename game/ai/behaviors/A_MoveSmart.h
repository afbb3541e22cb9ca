#pragma once
// The mover that behaviours hold to walk or run a human along a yaw, going
// around what blocks it. A least body until smart movement comes: it asks the
// human to move along the yaw as it is; the go-around times are kept.
#include "game/ai/human/CGameOidAIHuman.h"

class A_MoveSmart
{
public:
    A_MoveSmart() = default;
    A_MoveSmart(float goAroundSeconds, float waitForGoAroundSeconds)
        : mfGoAroundTime(goAroundSeconds), mfWaitForGoAroundTime(waitForGoAroundSeconds)
    {}
    void SetGoAroundTime(float seconds) { mfGoAroundTime = seconds; }
    void SetWaitForGoAroundTime(float seconds) { mfWaitForGoAroundTime = seconds; }
    float GetGoAroundTime() const { return mfGoAroundTime; }
    float GetWaitForGoAroundTime() const { return mfWaitForGoAroundTime; }

    void Execute(CGameOidAIHuman* human, int movingSubState, float yaw) { human->AIDesireMove(movingSubState, yaw); }

private:
    float mfGoAroundTime = 1.0f;
    float mfWaitForGoAroundTime = 1.5f;
};
